/*
 * Presses permission rows over a fake service and checks their label, what they ask of the system
 * and how they recover from failures. Setting a row's permissions starts a check at once, and the
 * fake answers immediately unless statuses are held, so tests set its statuses before making the
 * row and read the label straight after. A press leads to a request, to the system settings or,
 * after a failed check, to another check; a request or settings call that fails is followed by a
 * new check.
 */
#include "app/permissions/engine/fake_device_permissions.h"
#include "app/permissions/states/permission_request_item_state.h"
#include "app/permissions/states/permission_request_list_state.h"

#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;

using Status = DevicePermissionStatus;
using Label = PermissionRequestItemState::Label;

// Makes the list type known to Qt's meta-type system, which addColumn and QFETCH rely on for the
// statuses column.
Q_DECLARE_METATYPE(QList<Status>)

// The permission rows over a fake permission service.
class PermissionRowsTest : public QObject {
    Q_OBJECT

    FakeDevicePermissions permissions;

    static void setActive(Qt::ApplicationState state)
    {
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, state));
    }

    // A row over `list`, checked.
    std::unique_ptr<PermissionRequestItemState> row(const QList<DevicePermission>& list)
    {
        auto state = std::make_unique<PermissionRequestItemState>();
        state->setPermissions(list);
        return state;
    }

    // Runs the press to its end, including the check that follows a failure, so a test can read
    // the row right away.
    static void pressAndWait(PermissionRequestItemState& state) { test::awaitTask(state.handleAction()); }

private slots:
    void initTestCase() { DevicePermissions::setCurrentForTest(&permissions); }
    // The fake is a member of this object, so it must be taken out of use before the object goes.
    void cleanupTestCase() { DevicePermissions::setCurrentForTest(nullptr); }
    // One fake serves all the tests, so statuses, failures and holds set by one must not reach the
    // next; removedRowTakesNoAnswer, for one, ends with its hold still on.
    void init() { permissions.reset(); }

    // The label before and after presses, and what the presses asked of the
    // system, for the media row's two permissions.
    void labelsAndActions_data()
    {
        QTest::addColumn<QList<Status>>("statuses"); // photos, videos
        QTest::addColumn<bool>("requestGrants");
        QTest::addColumn<Label>("before");
        QTest::addColumn<Label>("afterOnePress");
        QTest::addColumn<QStringList>("actions");

        QTest::newRow("all granted: manage, opens the settings")
            << QList<Status>{Status::granted, Status::granted} << true << Label::manage << Label::manage
            << QStringList{"openSettings"};
        // A plain denial can still be asked about: both permissions go in a single request, and
        // granting them turns the label to manage.
        QTest::newRow("denied, granted by the request")
            << QList<Status>{Status::denied, Status::denied} << true << Label::review << Label::manage
            << QStringList{"request:photos,videos"};
        // The request ran and changed nothing, so the label becomes grant: a further press may ask
        // again.
        QTest::newRow("denied, still denied: enable")
            << QList<Status>{Status::denied, Status::denied} << false << Label::review << Label::grant
            << QStringList{"request:photos,videos"};
        // One permanent denial decides for the whole row, although videos is only plain denied.
        QTest::newRow("permanently denied: settings, never the request")
            << QList<Status>{Status::permanentlyDenied, Status::denied} << true << Label::review
            << Label::openSettings << QStringList{"openSettings"};
        QTest::newRow("restricted: settings")
            << QList<Status>{Status::restricted, Status::restricted} << true << Label::review << Label::openSettings
            << QStringList{"openSettings"};
        // A mix of granted and denied goes to the settings as well. Videos stays denied, yet after
        // the press the granted photos are enough for manage; before it the label is review.
        QTest::newRow("photos granted, videos denied: settings")
            << QList<Status>{Status::granted, Status::denied} << true << Label::review << Label::manage
            << QStringList{"openSettings"};
        // Limited is not enough for manage before the first press, but it is after it.
        QTest::newRow("limited: manage")
            << QList<Status>{Status::limited, Status::limited} << true << Label::review << Label::manage
            << QStringList{"openSettings"};
    }
    void labelsAndActions()
    {
        QFETCH(QList<Status>, statuses);
        QFETCH(bool, requestGrants);
        QFETCH(Label, before);
        QFETCH(Label, afterOnePress);
        QFETCH(QStringList, actions);

        permissions.setStatus(DevicePermission::photos, statuses[0]);
        permissions.setStatus(DevicePermission::videos, statuses[1]);
        permissions.setRequestGrants(requestGrants);
        // Made after the statuses are set, because making the row already checks them.
        auto state = row({DevicePermission::photos, DevicePermission::videos});
        QVERIFY(state->isChecked());
        QVERIFY(state->buttonEnabled());
        QCOMPARE(state->label(), before);

        // Forgets the status calls of that first check; those made around the press are filtered
        // out below, which leaves just the actions.
        permissions.clearCalls();
        pressAndWait(*state);
        QStringList asked = permissions.calls();
        asked.removeIf([](const QString& call) { return call.startsWith(QLatin1String("status:")); });
        QCOMPARE(asked, actions);
        QCOMPARE(state->label(), afterOnePress);
        QVERIFY(!state->busy());
        // True in the settings cases too: it records the press, not that a request was sent.
        QVERIFY(state->requested());
    }

    // After a press that left a plain denied permission, a further press
    // requests again.
    void enableRequestsAgain()
    {
        permissions.setStatus(DevicePermission::microphone, Status::denied);
        permissions.setRequestGrants(false);
        auto state = row({DevicePermission::microphone});
        pressAndWait(*state);
        QCOMPARE(state->label(), Label::grant);
        permissions.setRequestGrants(true);
        pressAndWait(*state);
        QCOMPARE(permissions.calls().filter(QStringLiteral("request:")).size(), 2);
        QVERIFY(state->isGranted());
        QCOMPARE(state->labelName(), QStringLiteral("manage"));
    }

    // A failed check offers "Retry", enabled although nothing is known; the
    // press only checks again.
    void failedCheckOffersRetry()
    {
        permissions.setStatusFails(true);
        auto state = row({DevicePermission::camera});
        QVERIFY(state->checkFailed());
        QVERIFY(!state->isChecked());
        // Not pressed yet and not granted: the first rule still says "Review".
        QCOMPARE(state->label(), Label::review);
        QVERIFY(state->buttonEnabled());

        permissions.setStatusFails(false);
        permissions.clearCalls();
        pressAndWait(*state);
        QCOMPARE(permissions.calls(), QStringList{"status:camera"});
        QVERIFY(!state->checkFailed());
        QVERIFY(state->isGranted());
        // A press that only retried the check does not count as a press on the permission, which
        // is why the steps below press once more before expecting Retry.
        QVERIFY(!state->requested());

        // Once pressed, a failed check reads "Retry".
        permissions.setStatus(DevicePermission::camera, Status::denied);
        // The row learns of the new status only through a check.
        test::awaitTask(state->check());
        // The request fails, yet the press counts, so the failed check after it reads retry and
        // not review.
        permissions.setRequestFails(true);
        QSignalSpy failed(state.get(), &PermissionRequestItemState::actionFailed);
        pressAndWait(*state);
        QCOMPARE(failed.count(), 1);
        permissions.setStatusFails(true);
        test::awaitTask(state->check());
        QCOMPARE(state->label(), Label::retry);
    }

    // Failures of the service and settings that do not open end in the
    // message and a fresh check.
    void failedActionsReportAndCheckAgain_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("requestFails");
        QTest::addColumn<bool>("settingsFail");
        QTest::addColumn<bool>("settingsOpen");
        // A plain denial leads the press to the request; the permanent denials in the next two
        // cases lead it to the settings instead.
        QTest::newRow("request fails") << Status::denied << true << false << true;
        QTest::newRow("settings fail") << Status::permanentlyDenied << false << true << true;
        QTest::newRow("settings do not open") << Status::permanentlyDenied << false << false << false;
    }
    void failedActionsReportAndCheckAgain()
    {
        QFETCH(Status, status);
        QFETCH(bool, requestFails);
        QFETCH(bool, settingsFail);
        QFETCH(bool, settingsOpen);
        permissions.setStatus(DevicePermission::bluetoothConnect, status);
        permissions.setRequestFails(requestFails);
        permissions.setSettingsFail(settingsFail);
        permissions.setSettingsOpen(settingsOpen);
        auto state = row({DevicePermission::bluetoothConnect});
        QSignalSpy failed(state.get(), &PermissionRequestItemState::actionFailed);
        permissions.clearCalls();
        pressAndWait(*state);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(permissions.calls().last(), QStringLiteral("status:bluetoothConnect"));
        QVERIFY(!state->busy());
        QVERIFY(state->isChecked());
    }

    // A check that a later one overtakes changes nothing; a new list forgets
    // the statuses and the press.
    void laterChecksWin()
    {
        permissions.setStatus(DevicePermission::microphone, Status::denied);
        auto state = row({DevicePermission::microphone});
        pressAndWait(*state);
        QVERIFY(state->requested());

        // Held answers keep the checks below unfinished, so the second list is set while the check
        // of the first still runs.
        permissions.holdStatuses(true);
        state->setPermissions({DevicePermission::camera});
        QVERIFY(!state->isChecked());
        QVERIFY(!state->requested());
        QVERIFY(!state->buttonEnabled());
        state->setPermissions({DevicePermission::notifications, DevicePermission::camera});
        QCOMPARE(permissions.heldStatuses(), 2);
        // Set after both checks began, and still the value the row must end with.
        permissions.setStatus(DevicePermission::camera, Status::permanentlyDenied);
        // Lifted before the release, so that further status calls are answered at once instead of
        // being held.
        permissions.holdStatuses(false);
        permissions.releaseStatuses();
        QVERIFY(test::spinUntil([&] { return state->isChecked(); }));
        QCOMPARE(state->statuses()->keys(),
                 (QList<DevicePermission>{DevicePermission::notifications, DevicePermission::camera}));
        QCOMPARE(state->statuses()->value(DevicePermission::camera), Status::permanentlyDenied);
    }

    // A row that goes while its check runs takes no answer.
    void removedRowTakesNoAnswer()
    {
        permissions.holdStatuses(true);
        auto state = row({DevicePermission::camera});
        QCOMPARE(permissions.heldStatuses(), 1);
        // Destroys the row while its answer is outstanding; the answer released next belongs to a
        // row that no longer exists and must not be written to it.
        state.reset();
        permissions.releaseStatuses();
        QCoreApplication::processEvents();
    }

    // Coming back to the application checks every row again.
    void returningChecksAgain()
    {
        permissions.setStatus(DevicePermission::camera, Status::permanentlyDenied);
        auto camera = row({DevicePermission::camera});
        auto plain = row({});
        QCOMPARE(camera->label(), Label::review);
        permissions.setStatus(DevicePermission::camera, Status::granted);
        setActive(Qt::ApplicationInactive);
        // Going inactive must not check: the fake already says granted, but the row still shows
        // the old denial.
        QVERIFY(!camera->isGranted());
        permissions.clearCalls();
        setActive(Qt::ApplicationActive);
        QVERIFY(camera->isGranted());
        QCOMPARE(camera->label(), Label::manage);
        // A row without permissions has no button and asks nothing.
        QCOMPARE(permissions.calls(), QStringList{"status:camera"});
        QVERIFY(!plain->hasAction());
        QVERIFY(!plain->buttonEnabled());
    }

    // On this platform the media row asks for photos and videos.
    void listAsksForPhotosAndVideos()
    {
        PermissionRequestListState list;
        // Lets work the list may have queued run before its answers are read.
        QCoreApplication::processEvents();
        QVERIFY(!list.useStorage());
        QCOMPARE(list.mediaPermissions(), (QStringList{"photos", "videos"}));
    }
};

MERVANTA_TEST_MAIN(PermissionRowsTest)
#include "tst_permission_rows.moc"
