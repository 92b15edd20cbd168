// The chat's camera page state over a scriptable camera facility (CI has no
// camera): listing and the first controller, the controls a page without
// cameras leaves disabled, switching, pinch zoom and taps on the preview,
// the sound flag, the application leaving and coming back, and capture:
// the shutter in photo and video mode, the long press, the recording timer
// and the hand-over of the captured file to the confirmation pages.

#include "app/chats/capture/states/camera_page_state.h"
#include "app/chats/capture/engine/capture_extras.h"
#include "app/core/manual_clock.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/event_recorder.h"
#include "tests/support/fake_camera.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using namespace std::chrono_literals;

using mervanta::test::camera;
using mervanta::test::CameraWorld;
using mervanta::test::FakeCamera;

class ChatCameraTest : public QObject {
    Q_OBJECT

private:
    CameraWorld m_world;
    ManualClock m_clock;
    QTemporaryDir m_files;
    QStringList m_handOvers;
    QList<ConfirmMediaExtra> m_extras;

    // A page for Ann's contact, started, with its hand-overs recorded.
    std::unique_ptr<CameraPageState> openPage(bool withContact = true)
    {
        auto page = std::make_unique<CameraPageState>();
        page->setFileFolder(m_files.path());
        page->setHandOver([this](QString location, QVariant extra) {
            m_handOvers << location;
            m_extras << extra.value<ConfirmMediaExtra>();
        });
        if (withContact)
            page->setPage(Uid::parse(test::kUidA), std::nullopt);
        test::awaitTask(page->initializeCameras());
        return page;
    }

private slots:
    void initTestCase()
    {
        // Identifiers are read by the core library.
        test::CoreEventLog::start();
        Clock::install(&m_clock);
    }
    void cleanupTestCase() { Clock::install(nullptr); }
    void init()
    {
        m_world = CameraWorld{};
        m_handOvers.clear();
        m_extras.clear();
        CameraPageState::forgetCamerasForTest();
        CameraPageState::setFacilityFactory([this] { return std::make_unique<FakeCamera>(m_world); });
    }
    void cleanup() { CameraPageState::setFacilityFactory({}); }

    void timerText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00";
        QTest::newRow("one") << 1 << "00:01";
        QTest::newRow("65 s") << 65 << "01:05";
        QTest::newRow("1 h 65 s") << 3665 << "01:05";
        QTest::newRow("59:59") << 3599 << "59:59";
    }
    void timerText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CameraPageState::formatDuration(std::chrono::seconds(seconds)), text);
    }

    void offsetTexts()
    {
        QCOMPARE(CameraPageState::offsetText(-2), QStringLiteral("-2.0"));
        QCOMPARE(CameraPageState::offsetText(0), QStringLiteral("0.0"));
        QCOMPARE(CameraPageState::offsetText(0.1), QStringLiteral("0.1"));
        QCOMPARE(CameraPageState::offsetText(1.5), QStringLiteral("1.5"));
    }

    // No camera: no controller, so the settings buttons and the switch stay
    // disabled and the page keeps loading; the shutter and the selector do
    // nothing.
    void emptyListLeavesThePageLoading()
    {
        test::EventRecorder log;
        auto page = openPage();
        QCOMPARE(page->cameraCount(), 0);
        QVERIFY(!page->hasController());
        QVERIFY(!page->ready());
        QVERIFY(!page->switchEnabled());
        page->shutterTap();
        page->chooseVideoMode(true);
        QVERIFY(!page->videoMode());
        QVERIFY(!page->recording());
        page->switchCamera();
        page->viewFinderTap(10, 10, 20, 20);
        QVERIFY(m_world.calls.isEmpty());
        QVERIFY(log.names().isEmpty());
        QVERIFY(m_handOvers.isEmpty());
    }

    // The first camera opens with sound and its ranges; a failed listing is
    // logged; a failed initialisation keeps the controller, not ready.
    void firstCameraOpens()
    {
        m_world.cameras = {camera("front"), camera("back")};
        auto page = openPage();
        QCOMPARE(m_world.calls, QStringList{"#2 open front sound"});
        QVERIFY(page->ready());
        QVERIFY(page->switchEnabled());
        QCOMPARE(page->minExposureOffset(), -2.0);
        QCOMPARE(page->maxZoom(), 4.0);

        test::EventRecorder log;
        m_world.listFails = true;
        auto failed = openPage();
        QCOMPARE(log.names(), QStringList{"camera_error"});
        QCOMPARE(test::EventRecorder::detail(log.events.first(), "code").toString(), QStringLiteral("listFailed"));
        QCOMPARE(log.events.first().category, LogCategory::error);
        QVERIFY(!failed->hasController());

        m_world.listFails = false;
        m_world.openFails = true;
        auto notReady = openPage();
        QVERIFY(notReady->hasController());
        QVERIFY(!notReady->ready());
    }

    // With three cameras and the third in use the switch selects the first;
    // with one camera the switch is disabled.
    void switchWrapsAround()
    {
        m_world.cameras = {camera("a"), camera("b"), camera("c")};
        auto page = openPage();
        test::awaitTask(page->selectCamera(camera("c")));
        m_world.calls.clear();
        test::EventRecorder log;
        page->switchCamera();
        QTRY_COMPARE(m_world.calls, QStringList{"#2 select a sound"});
        QCOMPARE(log.names(), QStringList{"camera_switched"});
        QCOMPARE(*page->controllerCamera(), camera("a"));

        m_world.cameras = {camera("only")};
        auto single = openPage();
        QVERIFY(!single->switchEnabled());
        m_world.calls.clear();
        single->switchCamera();
        QVERIFY(m_world.calls.isEmpty());
    }

    // Only a pinch of exactly two pointers zooms, kept within the range; a
    // tap at the middle sets the exposure point, then the focus point.
    void pinchAndTap()
    {
        m_world.cameras = {camera("a")};
        m_world.maxZoom = 3;
        auto page = openPage();
        m_world.calls.clear();
        for (int pointers : {1, 3}) {
            for (int i = 0; i < pointers; ++i)
                page->pointerDown();
            page->scaleStart();
            page->scaleUpdate(2);
            for (int i = 0; i < pointers; ++i)
                page->pointerUp();
        }
        QVERIFY(m_world.calls.isEmpty());
        QCOMPARE(page->zoom(), 1.0);
        page->pointerDown();
        page->pointerDown();
        page->scaleStart();
        page->scaleUpdate(2);
        page->scaleUpdate(5);
        page->scaleUpdate(0.2);
        QCOMPARE(m_world.calls, (QStringList{"#2 zoom 2", "#2 zoom 3", "#2 zoom 1"}));
        page->pointerUp();
        page->pointerUp();

        m_world.calls.clear();
        page->viewFinderTap(160, 120, 320, 240);
        QCOMPARE(m_world.calls, (QStringList{"#2 exposure point 0.5,0.5", "#2 focus point 0.5,0.5"}));
    }

    // Sound: with a controller the same camera re-opens with the new
    // setting; without one only the flag changes.
    void soundFlag()
    {
        m_world.cameras = {camera("a")};
        auto page = openPage();
        m_world.calls.clear();
        test::EventRecorder log;
        page->toggleSound();
        QVERIFY(!page->soundOn());
        QTRY_COMPARE(m_world.calls, QStringList{"#2 select a mute"});
        QCOMPARE(log.names(), QStringList{"camera_switched"});

        m_world.cameras.clear();
        auto empty = openPage();
        m_world.calls.clear();
        empty->toggleSound();
        QVERIFY(!empty->soundOn());
        QVERIFY(m_world.calls.isEmpty());
    }

    // Inactive releases the controller, the return opens a new one for the
    // same camera; an uninitialised controller is left alone.
    void leavingAndComingBack()
    {
        m_world.cameras = {camera("a"), camera("b")};
        auto page = openPage();
        test::awaitTask(page->selectCamera(camera("b")));
        m_world.calls.clear();
        page->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(m_world.calls, QStringList{"#2 close"});
        QVERIFY(page->hasController());
        page->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(m_world.calls, (QStringList{"#2 close", "#3 open b sound"}));
        QVERIFY(page->ready());

        m_world.openFails = true;
        auto notReady = openPage();
        m_world.calls.clear();
        notReady->applicationStateChanged(Qt::ApplicationInactive);
        notReady->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(m_world.calls.isEmpty());
    }

    // Rows: opening one closes the other; its own button closes it once it
    // is fully open.
    void settingsRows()
    {
        auto page = openPage();
        page->toggleRow(CameraPageState::FlashRow, false);
        QCOMPARE(page->openRow(), int(CameraPageState::FlashRow));
        page->toggleRow(CameraPageState::ExposureRow, false);
        QCOMPARE(page->openRow(), int(CameraPageState::ExposureRow));
        page->toggleRow(CameraPageState::ExposureRow, false);
        QCOMPARE(page->openRow(), int(CameraPageState::ExposureRow));
        page->toggleRow(CameraPageState::ExposureRow, true);
        QCOMPARE(page->openRow(), int(CameraPageState::NoRow));
    }

    // A tap in photo mode takes a picture and hands it to the image
    // confirmation page of the contact with the page's reply target.
    void photoTapHandsOver()
    {
        m_world.cameras = {camera("a")};
        test::EventRecorder log;
        auto page = openPage();
        ConversationItem reply;
        reply.id = QUuid::createUuid();
        page->setPage(Uid::parse(test::kUidA), reply);
        page->shutterTap();
        QTRY_COMPARE(m_handOvers, QStringList{"/confirm-image/" + test::kUidA});
        QCOMPARE(log.names(), QStringList{"photo_captured"});
        QCOMPARE(log.events.first().screen, std::optional<QString>("camera"));
        QFile file(m_extras.first().file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("jpeg bytes"));
        QCOMPARE(m_extras.first().replyTo->id, reply.id);

        auto alone = openPage(false);
        alone->shutterTap();
        QTRY_COMPARE(m_handOvers.size(), 2);
        QCOMPARE(m_handOvers.last(), QStringLiteral("/confirm-image"));
    }

    // Video mode: a tap records and the timer counts each second; a second
    // tap stops and opens the video confirmation page.
    void videoTapRecordsAndCounts()
    {
        m_world.cameras = {camera("a")};
        test::EventRecorder log;
        auto page = openPage();
        page->chooseVideoMode(true);
        QVERIFY(page->videoMode());
        page->shutterTap();
        QVERIFY(page->recording());
        QTRY_COMPARE(m_world.calls.last(), QStringLiteral("#2 record"));
        QCOMPARE(page->timerText(), QStringLiteral("00:00"));
        m_clock.advance(1s);
        QCOMPARE(page->timerText(), QStringLiteral("00:01"));
        m_clock.advance(1s);
        QCOMPARE(page->timerText(), QStringLiteral("00:02"));
        m_clock.advance(63s);
        QCOMPARE(page->timerText(), QStringLiteral("01:05"));
        page->shutterTap();
        QVERIFY(!page->recording());
        QTRY_COMPARE(m_handOvers, QStringList{"/confirm-video/" + test::kUidA});
        QCOMPARE(log.names(), (QStringList{"video_recording_started", "video_recording_stopped"}));
        QCOMPARE(page->timerText(), QStringLiteral("00:00"));
    }

    // A long press in photo mode records while held and leaves the selector
    // on video; a long press during a tapped recording changes nothing.
    void longPressRecordsWhileHeld()
    {
        m_world.cameras = {camera("a")};
        auto page = openPage();
        page->longPressStart();
        QVERIFY(page->videoMode());
        QVERIFY(page->recording());
        QTRY_COMPARE(m_world.calls.last(), QStringLiteral("#2 record"));
        page->longPressEnd();
        QVERIFY(!page->recording());
        QVERIFY(page->videoMode());
        QTRY_COMPARE(m_handOvers, QStringList{"/confirm-video/" + test::kUidA});

        page->shutterTap();
        QVERIFY(page->recording());
        QTRY_COMPARE(m_world.calls.last(), QStringLiteral("#2 record"));
        page->longPressStart();
        page->longPressEnd();
        QVERIFY(page->recording());
        QCOMPARE(m_world.calls.last(), QStringLiteral("#2 record"));
    }

    // A failed start keeps the red disc until the next tap, which logs the
    // stop and opens nothing.
    void failedStartKeepsTheRecordingState()
    {
        m_world.cameras = {camera("a")};
        m_world.startFails = true;
        auto page = openPage();
        page->chooseVideoMode(true);
        test::EventRecorder log;
        page->shutterTap();
        QTRY_COMPARE(log.names(), (QStringList{"video_recording_started", "camera_error"}));
        QVERIFY(page->recording());
        QCOMPARE(page->timerText(), QStringLiteral("00:00"));
        m_clock.advance(3s);
        QCOMPARE(page->timerText(), QStringLiteral("00:00"));
        page->shutterTap();
        QVERIFY(!page->recording());
        QCOMPARE(log.names(), (QStringList{"video_recording_started", "camera_error", "video_recording_stopped"}));
        QTest::qWait(20);
        QVERIFY(m_handOvers.isEmpty());
        QVERIFY(!m_world.calls.contains("#2 stop"));
    }

    // Without a camera a long press still logs both events and shows the
    // recording state while held, and produces no file.
    void longPressWithoutCamera()
    {
        auto page = openPage();
        test::EventRecorder log;
        page->longPressStart();
        QVERIFY(page->recording());
        QVERIFY(page->videoMode());
        page->longPressEnd();
        QVERIFY(!page->recording());
        QTRY_COMPARE(log.names(), (QStringList{"video_recording_started", "video_recording_stopped"}));
        QVERIFY(m_handOvers.isEmpty());
    }

    // Without any camera facility the listing fails with no camera error:
    // it is not handled (the global error hook gets it) and the page stays
    // loading.
    void withoutAFacilityThePageKeepsLoading()
    {
        CameraPageState::setFacilityFactory({});
        CameraPageState page;
        QVERIFY_THROWS_EXCEPTION(std::exception, test::awaitTask(page.initializeCameras()));
        QVERIFY(!page.hasController());
        QCOMPARE(page.cameraCount(), 0);
    }
};

MERVANTA_TEST_MAIN(ChatCameraTest)
#include "tst_chat_camera.moc"
