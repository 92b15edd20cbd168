#include "app/core/clock.h"
#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "app/permissions/engine/fake_device_permissions.h"
#include "app/permissions/states/permission_request_warning_state.h"
#include "app/permissions/states/permission_requests_state.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"

#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;

using Status = DevicePermissionStatus;

// The permission pages over a fake permission service, a router of their
// own and a clock that moves only when told to.
class PermissionRequestsTest : public QObject {
    Q_OBJECT

    FakeDevicePermissions permissions;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<AppRouter> router;
    // What the platform answers besides the permission service.
    bool backgroundAllowed = true;
    int batterySettingsOpened = 0;

    static QCoro::Task<bool> no() { co_return false; }

    PermissionRequestsState::Platform platform()
    {
        return {&PermissionRequestsTest::no, [this]() { return answer(backgroundAllowed); },
                [this]() {
                    ++batterySettingsOpened;
                    return no();
                },
                [this]() {
                    ++batterySettingsOpened;
                    return no();
                }};
    }
    static QCoro::Task<bool> answer(bool value) { co_return value; }

    static void setActive(Qt::ApplicationState state)
    {
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, state));
    }

    QString top() const { return router->location(); }

    // The pager of `location`, opened over the terms page and started.
    std::unique_ptr<PermissionRequestsState> open(const QString& location = QStringLiteral("/permission-requests-sign-in"))
    {
        router->go(QStringLiteral("/licensing"));
        router->push(location);
        auto pager = std::make_unique<PermissionRequestsState>();
        pager->setRoute(router->rootNavigator()->topPage());
        pager->start();
        return pager;
    }

    // Runs Next to its end, moving the clock as the steps need it.
    void next(PermissionRequestsState& pager)
    {
        pager.next();
        for (int i = 0; i < 20 && pager.busy() && !pager.warningShowing(); ++i) {
            clock->advance(std::chrono::milliseconds(500));
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase() { DevicePermissions::setCurrentForTest(&permissions); }
    void cleanupTestCase() { DevicePermissions::setCurrentForTest(nullptr); }

    void init()
    {
        CoreService::instance().resetForTest();
        permissions.reset();
        backgroundAllowed = true;
        batterySettingsOpened = 0;
        PermissionRequestsState::setPlatformForTest(platform());
        clock = std::make_unique<ManualClock>();
        Clock::install(clock.get());
        router = std::make_unique<AppRouter>();
        router->setUidCheck(&test::isTestUid);
    }

    void cleanup()
    {
        router.reset();
        Clock::install(nullptr);
        clock.reset();
        PermissionRequestsState::setPlatformForTest(std::nullopt);
    }

    void routesNameTheNextLocation()
    {
        QCOMPARE(PermissionRequestsState::nextLocationFor(QStringLiteral("/permission-requests-sign-in")),
                 QStringLiteral("/sign-in"));
        QCOMPARE(PermissionRequestsState::nextLocationFor(QStringLiteral("/permission-requests-sign-up")),
                 QStringLiteral("/sign-up-choice"));
        auto pager = open(QStringLiteral("/permission-requests-sign-up"));
        QCOMPARE(top(), QStringLiteral("/sign-up-choice"));
    }

    // Everything granted: the picture only, then the next location; coming
    // back from it closes the pager too.
    void everythingGrantedGoesOn()
    {
        auto pager = open();
        QCOMPARE(top(), QStringLiteral("/sign-in"));
        QVERIFY(pager->loading());
        QVERIFY(pager->pages().isEmpty());
        router->pop();
        QVERIFY(test::spinUntil([&] { return top() == QLatin1String("/licensing"); }));
        QVERIFY(!pager->shown());
    }

    // Only the camera missing: one page; Next requests the camera, then the
    // finish step goes on.
    void onlyTheCameraMissing()
    {
        permissions.setStatus(DevicePermission::camera, Status::denied);
        auto pager = open();
        QVERIFY(!pager->loading());
        QCOMPARE(pager->pageNames(), QStringList{"camera"});
        QCOMPARE(top(), QStringLiteral("/permission-requests-sign-in"));
        permissions.clearCalls();
        next(*pager);
        QVERIFY(permissions.calls().contains(QStringLiteral("request:camera")));
        QVERIFY(!permissions.calls().contains(QStringLiteral("openSettings")));
        QCOMPARE(top(), QStringLiteral("/sign-in"));
        QVERIFY(!pager->busy());
    }

    // Pages keep their order; Next moves from one to the next.
    void pagesInOrder()
    {
        backgroundAllowed = false;
        for (DevicePermission p : {DevicePermission::bluetoothConnect, DevicePermission::videos,
                                   DevicePermission::microphone, DevicePermission::notifications})
            permissions.setStatus(p, Status::denied);
        auto pager = open();
        QCOMPARE(pager->pageNames(), (QStringList{"microphone", "notifications", "background", "media", "bluetooth"}));
        QCOMPARE(pager->currentIndex(), 0);
        next(*pager);
        QCOMPARE(pager->currentIndex(), 1);
        next(*pager);
        QCOMPARE(pager->currentIndex(), 2);
        // Background activity: the battery settings, whatever they answer.
        next(*pager);
        QCOMPARE(batterySettingsOpened, 1);
        QCOMPARE(pager->currentIndex(), 3);
    }

    // The media page with photos granted and videos denied opens the
    // settings instead of asking; the pager waits for the return when the
    // application is left within a second.
    void mixedMediaOpensTheSettings()
    {
        permissions.setStatus(DevicePermission::videos, Status::denied);
        auto pager = open();
        QCOMPARE(pager->pageNames(), QStringList{"media"});
        permissions.setStatusAfterSettings(Status::granted);
        permissions.clearCalls();
        pager->next();
        QVERIFY(permissions.calls().contains(QStringLiteral("openSettings")));
        QVERIFY(!permissions.calls().join(' ').contains(QStringLiteral("request:")));
        setActive(Qt::ApplicationInactive);
        clock->advance(std::chrono::seconds(5));
        QCoreApplication::processEvents();
        QVERIFY(pager->busy());
        QCOMPARE(top(), QStringLiteral("/permission-requests-sign-in"));
        setActive(Qt::ApplicationActive);
        QVERIFY(test::spinUntil([&] { return !pager->busy(); }));
        QCOMPARE(top(), QStringLiteral("/sign-in"));
    }

    static QCoro::Task<void> awaitInto(std::function<QCoro::Task<bool>()> action, std::optional<bool>& out)
    {
        QCoro::Task<bool> waiting = PermissionRequestsState::awaitReturnToApp(std::move(action));
        out = co_await waiting;
    }

    // Settings that do not open end the wait at once; opened and not left
    // within a second, the wait ends after that second.
    void awaitingTheReturn()
    {
        std::optional<bool> notOpened;
        test::awaitTask(awaitInto([] { return answer(false); }, notOpened));
        QCOMPARE(notOpened, std::optional<bool>(false));

        std::optional<bool> opened;
        QCoro::Task<void> waiting = awaitInto([] { return answer(true); }, opened);
        clock->advance(std::chrono::milliseconds(999));
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        clock->advance(std::chrono::milliseconds(1));
        test::awaitTask(std::move(waiting));
        QCOMPARE(opened, std::optional<bool>(true));
    }

    // Leaving with something missing shows the warning; "Back" reloads the
    // pages (those granted meanwhile are gone) from the first.
    void warningBackReloads()
    {
        permissions.setRequestGrants(false);
        permissions.setStatus(DevicePermission::microphone, Status::denied);
        permissions.setStatus(DevicePermission::camera, Status::denied);
        auto pager = open();
        QSignalSpy warning(pager.get(), &PermissionRequestsState::warningRequested);
        next(*pager);
        QCOMPARE(pager->currentIndex(), 1);
        next(*pager);
        QCOMPARE(warning.count(), 1);
        QCOMPARE(warning[0][0].toStringList(), (QStringList{"microphone", "camera"}));
        QCOMPARE(warning[0][1].toBool(), false);
        QVERIFY(pager->warningShowing());
        QVERIFY(pager->busy());

        // A page popped meanwhile does not reload while the warning shows.
        permissions.clearCalls();
        router->rootNavigator()->dialogOpened(this);
        router->rootNavigator()->dialogClosed(this);
        QVERIFY(permissions.calls().isEmpty());

        permissions.setStatus(DevicePermission::microphone, Status::granted);
        pager->warningClosed(QVariant());
        QVERIFY(test::spinUntil([&] { return !pager->busy(); }));
        QVERIFY(!pager->warningShowing());
        QCOMPARE(pager->pageNames(), QStringList{"camera"});
        QCOMPARE(pager->currentIndex(), 0);
        QCOMPARE(top(), QStringLiteral("/permission-requests-sign-in"));
    }

    // "Continue" goes to the next location; coming back with the camera still
    // missing shows its page again, with the background row asked for too.
    void warningContinueGoesOn()
    {
        backgroundAllowed = false;
        permissions.setRequestGrants(false);
        permissions.setStatus(DevicePermission::camera, Status::denied);
        auto pager = open();
        QSignalSpy warning(pager.get(), &PermissionRequestsState::warningRequested);
        QCOMPARE(pager->pageNames(), (QStringList{"background", "camera"}));
        next(*pager);
        next(*pager);
        QCOMPARE(warning.count(), 1);
        QCOMPARE(warning[0][1].toBool(), true);
        pager->warningClosed(true);
        QVERIFY(test::spinUntil([&] { return !pager->busy(); }));
        QCOMPARE(top(), QStringLiteral("/sign-in"));
        QCOMPARE(pager->pageNames(), (QStringList{"background", "camera"}));

        backgroundAllowed = true;
        router->pop();
        QCOMPARE(top(), QStringLiteral("/permission-requests-sign-in"));
        QVERIFY(test::spinUntil([&] { return pager->pageNames() == QStringList{"camera"}; }));
    }

    // A failed request shows the message; Next works again.
    void failedRequestReports()
    {
        permissions.setStatus(DevicePermission::notifications, Status::denied);
        permissions.setRequestFails(true);
        auto pager = open();
        QSignalSpy failed(pager.get(), &PermissionRequestsState::actionFailed);
        QSignalSpy warning(pager.get(), &PermissionRequestsState::warningRequested);
        next(*pager);
        QCOMPARE(failed.count(), 1);
        // The finish step still runs: the notifications are missing.
        QCOMPARE(warning.count(), 1);
        pager->warningClosed(false);
        QVERIFY(test::spinUntil([&] { return !pager->busy(); }));
        permissions.setRequestFails(false);
        next(*pager);
        QCOMPARE(top(), QStringLiteral("/sign-in"));

        // Settings that do not open report the same way.
        permissions.setStatus(DevicePermission::camera, Status::permanentlyDenied);
        permissions.setSettingsOpen(false);
        router->pop();
        QVERIFY(test::spinUntil([&] { return pager->pageNames() == QStringList{"camera"}; }));
        next(*pager);
        QCOMPARE(failed.count(), 2);
    }

    // A second Next while one runs does nothing; a load that ends after the
    // pager was left changes nothing.
    void busyAndLateLoads()
    {
        permissions.setStatus(DevicePermission::microphone, Status::denied);
        auto pager = open();
        permissions.holdStatuses(true);
        permissions.clearCalls();
        pager->next();
        pager->next();
        QCOMPARE(permissions.calls(), QStringList{"status:microphone"});
        permissions.holdStatuses(false);
        permissions.releaseStatuses();
        QVERIFY(test::spinUntil([&] { return !pager->busy(); }));
        QCOMPARE(permissions.calls().filter(QStringLiteral("request:")).size(), 1);

        permissions.setStatus(DevicePermission::microphone, Status::denied);
        auto late = open();
        QCOMPARE(late->pageNames(), QStringList{"microphone"});
        permissions.holdStatuses(true);
        late->start();
        router->go(QStringLiteral("/licensing"));
        permissions.setStatus(DevicePermission::microphone, Status::granted);
        permissions.setStatus(DevicePermission::camera, Status::denied);
        permissions.holdStatuses(false);
        permissions.releaseStatuses();
        QCoreApplication::processEvents();
        QCOMPARE(late->pageNames(), QStringList{"microphone"});
        QCOMPARE(top(), QStringLiteral("/licensing"));
    }

    // The warning's rows and its five-second countdown.
    void warningRowsAndCountdown()
    {
        PermissionRequestWarningState warning;
        warning.setMissing({"videos", "bluetoothConnect", "microphone"});
        QCOMPARE(warning.rows(), (QStringList{"microphone", "media", "bluetooth"}));
        warning.setMissing({"storage", "notifications", "camera"});
        warning.setBackgroundMissing(true);
        QCOMPARE(warning.rows(), (QStringList{"notifications", "camera", "media", "background"}));

        warning.start();
        QList<int> seen{warning.countdown()};
        for (int i = 0; i < 6; ++i) {
            QVERIFY(!warning.canContinue() || i >= 5);
            clock->advance(std::chrono::seconds(1));
            seen.append(warning.countdown());
        }
        QCOMPARE(seen, (QList<int>{5, 4, 3, 2, 1, 0, 0}));
        QVERIFY(warning.canContinue());
        QCOMPARE(clock->pendingTimers(), 0);

        // Shown again: from five; closing stops the count.
        warning.start();
        QCOMPARE(warning.countdown(), 5);
        clock->advance(std::chrono::seconds(2));
        warning.stop();
        clock->advance(std::chrono::seconds(5));
        QCOMPARE(warning.countdown(), 3);
    }
};

MERVANTA_TEST_MAIN(PermissionRequestsTest)
#include "tst_permission_requests.moc"
