// The call screen's state over the local core library: Ann's phone shows
// calls that the local core posts as scripted (phone_push); leaving, status,
// controls, the audio output and its panel, participants and the hiding of
// a video call's controls are read from the state, the router and Ann's
// event log. Time runs on a manual clock.

#include "api/app/app.h"
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/calls/engine/calling_service.h"
#include "app/calls/states/audio_device_panel_drag.h"
#include "app/calls/states/call_screen_state.h"
#include "app/calls/states/draggable_call_buttons_state.h"
#include "app/core/manual_clock.h"
#include "app/platform/display_wake_lock.h"
#include "app/routing/app_router.h"
#include "app/utils/video_fit.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

using namespace mervanta;
using namespace mervanta::test;

namespace call_screen_test {

// Counts the display wake locks taken and given back.
class CountingWakeLock : public DisplayWakeLock {
public:
    // The token is the count so far, so the first lock gets 1 and no two locks share a token.
    Token acquire(const QString&) override { return ++acquired; }
    void release(Token) override { ++released; }
    // Neither counter is reset between tests, since the lock is a member of the test class. Tests
    // must therefore compare the two counters with each other and not expect absolute numbers.
    int acquired = 0;
    int released = 0;
};

} // namespace call_screen_test

using call_screen_test::CountingWakeLock;

// Qt Test runs init() and cleanup() around each test function and each data row, while
// initTestCase() runs once. The accounts, the clock, the wake lock and the push counter thus carry
// over from test to test; the calling service is made anew.
class CallScreenTest : public QObject {
    Q_OBJECT

    OpenAccounts people;
    Uid ann;
    Uid ben;
    Uid carl;
    // The time reached by one test is where the next one starts, so tests advance the clock by
    // steps and do not rely on an absolute time.
    ManualClock clock;
    CountingWakeLock wakeLock;
    // Screens get this as a raw pointer through source(). They are locals of the test functions,
    // so they are gone before cleanup() deletes the service.
    std::unique_ptr<CallingService> calling;
    // Shared by show() and openScreen() and not reset, so that a marker such as "with-ben#7"
    // occurs once in the whole run.
    int pushes = 0;

    // Reads the whole log at each call. Tests note its size before an action and pass that as the
    // mark to eventsSince().
    QStringList annEvents() const
    {
        return people.coreLogLines(QStringLiteral("ann"));
    }
    // Drops the lines before the mark, then keeps those containing ": name|". The colon and the
    // bar delimit the name, so "call_ended" does not match a longer event name that begins or ends
    // with it.
    QStringList eventsSince(qsizetype mark, const QString& name) const
    {
        return annEvents().mid(mark).filter(QStringLiteral(": ") + name + QLatin1Char('|'));
    }

    // Pairs the current session with Ann's uid, so Ann's session has to be the current one. The
    // contact lookup captures its list by value and can run after this method has returned; the
    // phone lambda asks for the session each time it is called.
    CallScreenState::Source source()
    {
        const ContactList contacts = MessagingCalls::writeOnlyContactList(currentSession());
        return {[] { return MessagingCalls::phone(currentSession()); },
                [contacts](const Uid& uid) { return ContactListCalls::getByUid(contacts, uid); }, ann, calling.get(),
                {}};
    }
    // A call with Ben; `extra` adds or replaces fields.
    QJsonObject benCall(const QString& phase, const QJsonObject& extra = {}) const
    {
        // The phase has no default here, but the direction is outgoing unless `extra` says
        // otherwise.
        QJsonObject call{{"callId", "with-ben"}, {"phase", phase}, {"direction", "outgoing"},
                         {"peerUid", ben.toString()}, {"peerAlias", "ben"}};
        // QJsonObject::insert replaces the value of a key that exists: with {"direction",
        // "incoming"} in `extra` the call ends up incoming, while a new key such as "video" is
        // added.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            call.insert(it.key(), it.value());
        return call;
    }
    // Posts the call (none for an empty object) and waits until the screen
    // shows it: each call gets a marker in its id.
    void show(CallScreenState& screen, QJsonObject call)
    {
        LocalCore::waitIdle();
        QJsonObject request{{"cmd", "phone_push"}, {"account", ann.toString()}};
        QString marker;
        // Without the marker, posting the same call twice, as the audio tests do with "confirmed",
        // would let the wait below end on the old snapshot.
        if (!call.isEmpty()) {
            marker = call.value("callId").toString() + QStringLiteral("#%1").arg(++pushes);
            call.insert("callId", marker);
            request.insert("call", call);
        } else {
            // A default QJsonValue is null, so the request still has its "call" key and says that
            // there is no call.
            request.insert("call", QJsonValue());
        }
        LocalCore::control(request);
        // Having no call is also the state before the first snapshot, so that case asks for a
        // snapshot too. For a call, the state is checked for null before its id is compared with
        // the marker.
        const auto shown = [&] {
            if (call.isEmpty())
                return screen.hasSnapshot() && !screen.hasCall();
            return screen.callState() && screen.callState()->callInfo().callId == marker;
        };
        // A timeout marks the test as failed but returns from this helper alone; the lines after
        // show() in the test still run.
        QVERIFY2(spinUntil(shown), qPrintable(marker));
    }

    // The name is built from the id, which gives the tests a text like "device 51" to look for in
    // the event log. An empty list posts an empty array, meaning no devices, unlike the null that
    // cleanup() sends.
    static void audioDevices(const QList<QPair<int, int>>& idsAndKinds)
    {
        QJsonArray devices;
        for (const auto& [id, kind] : idsAndKinds)
            devices.append(QJsonObject{{"id", id}, {"kind", kind}, {"name", QStringLiteral("device %1").arg(id)}});
        LocalCore::control({{"cmd", "audio_devices"}, {"devices", devices}});
    }
    // A screen over a router whose stack is the conversations list with the
    // call screen on top, opened while Ann's phone shows the call (a screen
    // opened on a phone without call leaves at once).
    std::unique_ptr<CallScreenState> openScreen(AppRouter& router, QJsonObject call)
    {
        // go() sets the base of the stack and push() lays the call screen over it, so popping the
        // screen leads back to the conversations list.
        router.go(QStringLiteral("/conversations"));
        router.push(QStringLiteral("/call"));
        LocalCore::waitIdle();
        const QString marker = call.value("callId").toString() + QStringLiteral("#%1").arg(++pushes);
        call.insert("callId", marker);
        LocalCore::control({{"cmd", "phone_push"}, {"account", ann.toString()}, {"call", call}});
        // The call is posted before the screen exists, and the router is set before start(), so
        // that the first snapshot finds both in place.
        auto screen = std::make_unique<CallScreenState>();
        screen->setRouter(&router);
        screen->start(source());
        const bool shown = spinUntil([&] {
            return screen->callState() && screen->callState()->callInfo().callId == marker;
        });
        // QVERIFY returns without a value by default and cannot be used in a function that returns
        // one. A timeout therefore just warns, and the test's own checks on the screen have to
        // fail.
        if (!shown)
            qWarning("the call screen did not show the call");
        return screen;
    }

private slots:
    // Ben and Carl must exist before Ann can add them as contacts, and the uids can be read once
    // the accounts are open. Ann is opened last; source() counts on her session being the current
    // one.
    void initTestCase()
    {
        QVERIFY(people.isValid());
        people.open({"carl", "ben"});
        people.open(QStringLiteral("ann"), QStringLiteral("ann@mail.example"));
        people.addContacts("ann", {"ben", "carl"});
        ann = people.uid("ann");
        ben = people.uid("ben");
        carl = people.uid("carl");
    }

    // The manual clock goes in before the service is created, so that the service and the screens
    // made later meet no other clock.
    void init()
    {
        Clock::install(&clock);
        DisplayWakeLock::install(&wakeLock);
        calling = std::make_unique<CallingService>();
    }

    // Runs after a failed check too. The service goes first, while the manual clock is still
    // installed. Posting a null call keeps this test's call from showing up in the next test, and
    // null devices undo the list set by audioDevices().
    void cleanup()
    {
        calling.reset();
        Clock::install(nullptr);
        LocalCore::control({{"cmd", "phone_push"}, {"account", ann.toString()}, {"call", QJsonValue()}});
        DisplayWakeLock::install(nullptr);
        LocalCore::control({{"cmd", "audio_devices"}, {"devices", QJsonValue()}});
    }

    void formatDuration_data()
    {
        // 59:59 is 3599 s, the last value without an hours part; one second more gives "01:00:00".
        // Hours are padded to two digits but not cut to them: 360000 s reads "100:00:00". The
        // mixed row is 3600 + 2 * 60 + 3 = 3723 s.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59:59") << qint64(59 * 60 + 59) << "59:59";
        QTest::newRow("one hour") << qint64(3600) << "01:00:00";
        QTest::newRow("100 hours") << qint64(100 * 3600) << "100:00:00";
        QTest::newRow("5 s") << qint64(5) << "00:05";
        QTest::newRow("1 h 2 min 3 s") << qint64(3723) << "01:02:03";
    }
    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(CallScreenState::formatDuration(std::chrono::seconds(seconds)), text);
    }

    void videoFit_data()
    {
        QTest::addColumn<double>("viewWidth");
        QTest::addColumn<double>("viewHeight");
        QTest::addColumn<double>("videoWidth");
        QTest::addColumn<double>("videoHeight");
        QTest::addColumn<bool>("cover");
        const double inf = std::numeric_limits<double>::infinity();
        // The first row has equal ratios: 1280x720 times 1.5 is 1920x1080, so nothing is cropped.
        // Covering the portrait view would leave about 32% of the video's width in sight, and that
        // row expects no cover. The square keeps 56% of its height and still covers.
        QTest::newRow("landscape in landscape") << 1920.0 << 1080.0 << 1280.0 << 720.0 << true;
        QTest::newRow("landscape in portrait") << 1080.0 << 1920.0 << 1280.0 << 720.0 << false;
        QTest::newRow("square in landscape") << 1920.0 << 1080.0 << 640.0 << 640.0 << true;
        // Sizes that give no usable ratio, whether zero or infinite, must not end in cover.
        QTest::newRow("no frame width") << 1920.0 << 1080.0 << 0.0 << 720.0 << false;
        QTest::newRow("unbounded view") << inf << 1080.0 << 1280.0 << 720.0 << false;
        QTest::newRow("view of no size") << 0.0 << 1080.0 << 1280.0 << 720.0 << false;
    }
    void videoFit()
    {
        QFETCH(double, viewWidth);
        QFETCH(double, viewHeight);
        QFETCH(double, videoWidth);
        QFETCH(double, videoHeight);
        QFETCH(bool, cover);
        // Compares with cover alone, so a false row says that the result is something else, not
        // which value it is.
        QCOMPARE(resolveVideoFit(viewWidth, viewHeight, videoWidth, videoHeight) == VideoFit::cover, cover);
    }

    void floatingPreview()
    {
        // The preview keeps the video's ratio inside a box of 200 x 175. For 1280x720 the width is
        // the limit: 200 * 720 / 1280 = 112.5. For 720x1280 it is the height: 175 * 720 / 1280 =
        // 98.4375. A square is limited by the height as well.
        QCOMPARE(floatingPreviewSize(1280, 720), QSizeF(200, 112.5));
        QCOMPARE(floatingPreviewSize(720, 1280), QSizeF(98.4375, 175));
        QCOMPARE(floatingPreviewSize(640, 640), QSizeF(175, 175));
        // A width of 0 gives no ratio to keep, so the whole box is used.
        QCOMPARE(floatingPreviewSize(0, 480), QSizeF(200, 175));
    }

    // The user's hang-up leaves after 1 s, the peer's after 3 s, each to the
    // peer's conversation; the display is kept awake while shown.
    void leavesAfterTheEnd_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("hung up by the user") << true << 1000;
        QTest::newRow("ended by the peer") << false << 3000;
    }
    void leavesAfterTheEnd()
    {
        QFETCH(bool, byUser);
        QFETCH(int, delayMs);
        // The router is declared outside the inner block so that it outlives the screen; the
        // block's end destroys the screen before the wake locks are compared.
        AppRouter router;
        {
            auto screen = openScreen(router, benCall("confirmed", {{"security", "suiteb"}, {"fingerprint", "F1"}}));
            QCOMPARE(wakeLock.acquired - wakeLock.released, 1);
            if (byUser) {
                const qsizetype mark = annEvents().size();
                screen->hangUp(); // the scripted call is no call of the switchboard: the core refuses
                // The refusal does not undo the user's choice: the flag is set and the event
                // logged all the same, and this flag is what selects the 1 s delay instead of 3 s.
                QVERIFY(screen->endedByUser());
                QCOMPARE(eventsSince(mark, "call_ended").size(), 1);
            }
            show(*screen, benCall("disconnected", {{"endStatus", "hangup"}}));
            // Stops 1 ms short of the delay and then completes it, at 999 and 1000 ms for the
            // user's hang-up. A delay that is too short fails the first check, one that is too
            // long the second.
            clock.advance(std::chrono::milliseconds(delayMs - 1));
            QCOMPARE(router.location(), QStringLiteral("/call"));
            clock.advance(std::chrono::milliseconds(1));
            QCOMPARE(router.location(), QStringLiteral("/conversations/") + ben.toString());
            QVERIFY(screen->hasLeft());
        }
        // The screen has been destroyed by now, so a lock it had kept would show as a difference
        // here.
        QCOMPARE(wakeLock.acquired, wakeLock.released);
    }

    // A snapshot without call leaves right after the frame; the other leave
    // triggers then find the screen gone and remove nothing more.
    void leaveTriggersRemoveOnlyTheCallScreen()
    {
        AppRouter router;
        router.go(QStringLiteral("/conversations"));
        // The extra page makes a second removal visible: if another trigger popped once more, the
        // location would be "/conversations".
        router.push(QStringLiteral("/settings/about"));
        router.push(QStringLiteral("/call"));
        // The call has no peer uid, so there is no conversation to go to and leaving must pop. It
        // has already ended, so the 3 s delay for the peer's end can be pending when the call
        // disappears.
        LocalCore::control({{"cmd", "phone_push"}, {"account", ann.toString()},
                            {"call", QJsonObject{{"callId", "nouid"}, {"phase", "disconnected"}, {"endStatus", "busy"}}}});
        CallScreenState screen;
        screen.setRouter(&router);
        screen.start(source());
        QVERIFY(spinUntil([&] { return screen.hasCall(); }));
        show(screen, {});
        QVERIFY(spinUntil([&] { return router.location() == QStringLiteral("/settings/about"); }));
        screen.back();
        clock.advance(std::chrono::seconds(5));
        // Nothing is expected to happen, so there is no condition to wait for; a short run of the
        // event loop lets queued work show itself before the location is checked.
        QTest::qWait(20);
        QCOMPARE(router.location(), QStringLiteral("/settings/about"));
    }

    // A PIN lock page waits under the call screen (the lock came while the
    // call ran): leaving removes only the call screen, by any trigger, and
    // the lock page stays instead of the peer's conversation replacing it.
    void pinLockKeptOnLeave_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("the peer's end after 3 s") << "end";
        QTest::newRow("the back control") << "back";
        QTest::newRow("a snapshot without call") << "gone";
    }
    void pinLockKeptOnLeave()
    {
        QFETCH(QString, trigger);
        // The stack is conversations, lock page, call screen. Opening the peer's conversation on
        // leaving would take the lock page away, which the location and hasLockPage() would both
        // reveal.
        AppRouter router;
        router.go(QStringLiteral("/conversations"));
        router.push(QStringLiteral("/pin-lock"));
        router.push(QStringLiteral("/call"));
        LocalCore::control({{"cmd", "phone_push"}, {"account", ann.toString()},
                            {"call", benCall("confirmed", {{"security", "srtp"}})}});
        CallScreenState screen;
        screen.setRouter(&router);
        screen.start(source());
        QVERIFY(spinUntil([&] { return screen.hasCall(); }));
        if (trigger == "end") {
            show(screen, benCall("disconnected", {{"endStatus", "hangup"}}));
            clock.advance(std::chrono::milliseconds(2999));
            QCOMPARE(router.location(), QStringLiteral("/call"));
            clock.advance(std::chrono::milliseconds(1));
        } else if (trigger == "back") {
            screen.back();
        } else {
            show(screen, {});
        }
        // This wait serves the three triggers alike, as some of them may leave only once the event
        // loop has run.
        QVERIFY(spinUntil([&] { return screen.hasLeft(); }));
        QCOMPARE(router.location(), QStringLiteral("/pin-lock"));
        QVERIFY(router.hasLockPage());
        // Later triggers remove nothing more.
        screen.back();
        // 5 s is longer than both leave delays, so a timer still pending from the call would fire
        // here.
        clock.advance(std::chrono::seconds(5));
        QTest::qWait(20);
        QCOMPARE(router.location(), QStringLiteral("/pin-lock"));
        QVERIFY(router.hasLockPage());
    }

    // A caller without uid: "secure caller"; tapping the text leaves by
    // popping the call screen.
    void callerWithoutUid()
    {
        AppRouter router;
        // The call is written out instead of taken from benCall(), which puts in a peer uid and an
        // alias.
        auto screen = openScreen(router, QJsonObject{{"callId", "anon"}, {"phase", "ringing"}, {"direction", "incoming"}});
        
        QVERIFY(!screen->hasPeerUid());
        QCOMPARE(screen->callerText(), QStringLiteral("secure caller"));
        screen->tapCallerText();
        QVERIFY(spinUntil([&] { return router.location() == QStringLiteral("/conversations"); }));
    }

    // Nobody answers the call window: back leaves to the conversation at
    // once, and the call goes on.
    void backLeavesWhileTheCallGoesOn()
    {
        AppRouter router;
        auto screen = openScreen(router, benCall("confirmed", {{"security", "srtp"}}));
        
        // The manual clock is not moved, so the wait can succeed only if leaving needs no delay.
        screen->back();
        QVERIFY(spinUntil([&] { return router.location() == QStringLiteral("/conversations/") + ben.toString(); }));
    }

    void statusAndControls_data()
    {
        QTest::addColumn<QJsonObject>("call");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("dragButtons");
        QTest::addColumn<bool>("secureRow");
        QTest::addColumn<bool>("secureLabel");
        // Drag buttons belong to an incoming call that is still ringing, and the controls are off
        // then. An outgoing call has its controls from the start, and an ended call has neither.
        QTest::newRow("incoming voice") << QJsonObject{{"phase", "ringing"}, {"direction", "incoming"}}
                                        << "incomingVoice" << false << true << false << true;
        QTest::newRow("incoming video") << QJsonObject{{"phase", "ringing"}, {"direction", "incoming"}, {"video", true}}
                                        << "incomingVideo" << false << true << false << true;
        QTest::newRow("outgoing ringing") << QJsonObject{{"phase", "ringing"}} << "ringing" << true << false << false
                                          << true;
        QTest::newRow("contacting") << QJsonObject{{"phase", "contacting"}} << "contacting" << true << false << false
                                    << true;
        QTest::newRow("confirmed srtp") << QJsonObject{{"phase", "confirmed"}, {"security", "srtp"}} << "" << true
                                        << false << false << true;
        // Among these rows the new certificate alone brings up the secure row, with its
        // fingerprint; plain srtp gives just the label. A confirmed call has an empty status key.
        QTest::newRow("confirmed new certificate")
            << QJsonObject{{"phase", "confirmed"}, {"security", "suitebNewCertificate"}, {"fingerprint", "F2"}} << ""
            << true << false << true << true;
        // The end status picks both the text and the label: busy gives "callRecordBusy" without
        // the secure label, hangup gives "callEnded" with it.
        QTest::newRow("ended busy") << QJsonObject{{"phase", "disconnected"}, {"endStatus", "busy"}} << "callRecordBusy"
                                    << false << false << false << false;
        QTest::newRow("ended by hang-up") << QJsonObject{{"phase", "disconnected"}, {"endStatus", "hangup"}}
                                          << "callEnded" << false << false << false << true;
    }
    void statusAndControls()
    {
        QFETCH(QJsonObject, call);
        QFETCH(QString, status);
        QFETCH(bool, controls);
        QFETCH(bool, dragButtons);
        QFETCH(bool, secureRow);
        QFETCH(bool, secureLabel);
        AppRouter router;
        auto screen = openScreen(router, benCall(call.value("phase").toString(), call));
        
        QCOMPARE(screen->statusKey(), status);
        QCOMPARE(screen->controlsShown(), controls);
        QCOMPARE(screen->dragButtonsShown(), dragButtons);
        QCOMPARE(screen->secureRowShown(), secureRow);
        QCOMPARE(screen->secureLabelShown(), secureLabel);
        if (secureRow)
            QCOMPARE(screen->fingerprint(), QStringLiteral("F2"));
    }

    // Declining counts as ended by the user and logs "call_rejected";
    // answering by click logs "call_answered", by drag nothing.
    void incomingCallButtons()
    {
        AppRouter router;
        auto screen = openScreen(router, benCall("ringing", {{"direction", "incoming"}}));
        
        const qsizetype mark = annEvents().size();
        // The drag answer comes first: its check finds no event, so the single event counted after
        // the next call must come from the click.
        screen->answer(false);
        QVERIFY(eventsSince(mark, "call_answered").isEmpty());
        screen->answer(true);
        QCOMPARE(eventsSince(mark, "call_answered").size(), 1);
        QVERIFY(eventsSince(mark, "call_answered").first().contains("call_answered|incoming_call|"));
        screen->decline();
        QCOMPARE(eventsSince(mark, "call_rejected").size(), 1);
        QVERIFY(screen->endedByUser());
    }

    void dragThresholds_data()
    {
        QTest::addColumn<bool>("decline");
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("held");
        QTest::addColumn<int>("requests");
        // Decline moves to the right and answer to the left, with the same limits mirrored. A
        // release asks for the action when the offset is beyond 50, not at 50, and a drag is held
        // at 75: 120 becomes 75 and still counts. The wrong direction is held at 0.
        QTest::newRow("decline at 50 springs back") << true << 50.0 << 50.0 << 0;
        QTest::newRow("decline at 51") << true << 51.0 << 51.0 << 1;
        QTest::newRow("decline stops at 75") << true << 120.0 << 75.0 << 1;
        QTest::newRow("decline leftward stays") << true << -30.0 << 0.0 << 0;
        QTest::newRow("answer at -50 springs back") << false << -50.0 << -50.0 << 0;
        QTest::newRow("answer at -51") << false << -51.0 << -51.0 << 1;
        QTest::newRow("answer stops at -75") << false << -200.0 << -75.0 << 1;
    }
    void dragThresholds()
    {
        QFETCH(bool, decline);
        QFETCH(double, drag);
        QFETCH(double, held);
        QFETCH(int, requests);
        DraggableCallButtonsState buttons;
        QSignalSpy rejects(&buttons, &DraggableCallButtonsState::rejectRequested);
        QSignalSpy answers(&buttons, &DraggableCallButtonsState::answerRequested);
        if (decline) {
            buttons.dragDecline(drag);
            QCOMPARE(buttons.declineOffset(), held);
            buttons.releaseDecline();
            QCOMPARE(rejects.size(), requests);
        } else {
            buttons.dragAnswer(drag);
            QCOMPARE(buttons.answerOffset(), held);
            buttons.releaseAnswer();
            QCOMPARE(answers.size(), requests);
            // The argument tells a click from a drag; false is what answer() takes for an answer
            // that logs no event.
            if (requests)
                QCOMPARE(answers.first().first().toBool(), false);
        }
        // After the full return time both buttons must rest at 0, including in the rows where the
        // release made a request.
        clock.advance(DraggableCallButtonsState::returnTime);
        QVERIFY(!buttons.returning());
        QCOMPARE(buttons.declineShown(), 0.0);
        QCOMPARE(buttons.answerShown(), 0.0);
    }

    // A release during the spring-back re-aims it without restarting: it
    // still ends 500 ms after the first release, with an overshoot on the way.
    void springBackIsReaimed()
    {
        DraggableCallButtonsState buttons;
        // 40 is under the threshold of 50, so the release starts the spring-back and requests
        // nothing.
        buttons.dragDecline(40);
        buttons.releaseDecline();
        clock.advance(std::chrono::milliseconds(96));
        QVERIFY(buttons.returning());
        QVERIFY(buttons.declineShown() < 0); // the elastic overshoot
        buttons.dragDecline(20);
        buttons.releaseDecline();
        QVERIFY(buttons.returning());
        // 96 + 404 = 500 ms since the first release. Had the second release restarted the return,
        // it would run until 596 ms and returning() would still be true here.
        clock.advance(std::chrono::milliseconds(404));
        QVERIFY(!buttons.returning());
        QCOMPARE(buttons.declineOffset(), 0.0);
        QSignalSpy answers(&buttons, &DraggableCallButtonsState::answerRequested);
        buttons.clickAnswer();
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().first().toBool(), true);
    }

    void panelDrag_data()
    {
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("closes");
        // Either condition is enough to close, and both limits are exclusive: more than 60 px, or
        // faster than 700 px/s, as with a drag of just 5 px at 701.
        QTest::newRow("60 px slowly snaps back") << 60.0 << 0.0 << false;
        QTest::newRow("61 px closes") << 61.0 << 0.0 << true;
        QTest::newRow("fling over 700 px/s") << 5.0 << 701.0 << true;
        QTest::newRow("fling of 700 px/s") << 5.0 << 700.0 << false;
        QTest::newRow("upward stays") << -40.0 << 0.0 << false;
    }
    void panelDrag()
    {
        QFETCH(double, drag);
        QFETCH(double, speed);
        QFETCH(bool, closes);
        AudioDevicePanelDrag panel;
        QSignalSpy closing(&panel, &AudioDevicePanelDrag::closeRequested);
        panel.drag(drag);
        // Holds for the upward row as well: a drag of -40 leaves the offset at 0, so the panel
        // does not rise above its open position.
        QVERIFY(panel.offset() >= 0);
        // The decision comes out twice, as the return value and as the signal, and the two must
        // agree.
        QCOMPARE(panel.release(speed), closes);
        QCOMPARE(closing.size(), closes ? 1 : 0);
        if (!closes)
            QCOMPARE(panel.offset(), 0.0);
    }

    // No current device and no remembered kind: "Internal", not active.
    void audioOutputWithoutDevice()
    {
        audioDevices({{41, 3}, {42, 0}});
        AppRouter router;
        auto screen = openScreen(router, benCall("confirmed"));
        
        QCOMPARE(screen->audioOutputKey(), QStringLiteral("audioDeviceInternal"));
        QVERIFY(!screen->audioOutputActive());
    }

    // Exactly two devices switch without a panel: the first when none is
    // current, then the one not in use.
    void twoDevicesSwitchWithoutPanel()
    {
        // Device 51 has kind 3, which the screen reports as the speaker further down. The service
        // has to be initialised to follow the posted list.
        audioDevices({{51, 3}, {52, 0}});
        awaitTask(calling->initCallingService());
        AppRouter router;
        auto screen = openScreen(router, benCall("confirmed"));
        
        // toggleAudioOutput() decides by the number of devices, so the test waits for both; with
        // another count the panel would open.
        QVERIFY(spinUntil([&] { return calling->audioDevices().size() == 2; }));
        const qsizetype mark = annEvents().size();
        screen->toggleAudioOutput();
        QVERIFY(!screen->panelOpen());
        QVERIFY(eventsSince(mark, "call_audio_device_selected").last().contains("device 51"));
        // The selection is reported on the next snapshot.
        show(*screen, benCall("confirmed"));
        QCOMPARE(screen->audioOutputKey(), QStringLiteral("audioDeviceSpeaker"));
        QVERIFY(screen->audioOutputActive());
        // Device 51 is in use since the last snapshot, so this switch has to take 52.
        screen->toggleAudioOutput();
        QVERIFY(eventsSince(mark, "call_audio_device_selected").last().contains("device 52"));
        calling->teardown();
    }

    // Other counts open the panel: its rows follow the device list, the
    // check mark stays on the device current at opening, a tap on a row
    // selects it and closes.
    void devicePanel()
    {
        audioDevices({{61, 3}, {62, 0}, {63, 5}});
        awaitTask(calling->initCallingService());
        AppRouter router;
        auto screen = openScreen(router, benCall("confirmed"));
        
        QVERIFY(spinUntil([&] { return calling->audioDevices().size() == 3; }));
        // Index 1 is device 62. The snapshot posted next carries the selection to the screen,
        // which needs it before the panel opens to mark the right row.
        calling->selectAudioDevice(calling->audioDevices()[1]);
        show(*screen, benCall("confirmed"));
        screen->toggleAudioOutput();
        QVERIFY(screen->panelOpen());
        QCOMPARE(screen->panelDevices().size(), 3);
        QVERIFY(screen->panelDevices()[1].toMap().value("current").toBool());

        // The list changes and another device becomes current: the mark stays.
        audioDevices({{62, 0}, {64, 1}, {61, 3}, {63, 5}});
        QVERIFY(spinUntil([&] { return screen->panelDevices().size() == 4; }));
        calling->selectAudioDevice(calling->audioDevices()[1]);
        QVERIFY(screen->panelDevices()[0].toMap().value("current").toBool());
        QVERIFY(!screen->panelDevices()[1].toMap().value("current").toBool());

        // Taken after the selections made directly on the service, so that the one event counted
        // below belongs to the tap. Choosing the device already marked still logs a selection.
        const qsizetype mark = annEvents().size();
        screen->selectPanelDevice(0); // the one marked current
        QCOMPARE(eventsSince(mark, "call_audio_device_selected").size(), 1);
        QVERIFY(!screen->panelOpen());

        // No device at all: the panel opens empty.
        audioDevices({});
        QVERIFY(spinUntil([&] { return calling->audioDevices().isEmpty(); }));
        screen->toggleAudioOutput();
        QVERIFY(screen->panelOpen());
        QVERIFY(screen->panelDevices().isEmpty());
        // With the panel open the same control closes it.
        screen->toggleAudioOutput();
        QVERIFY(!screen->panelOpen());
        calling->teardown();
    }

    // A group call lists the user once, first; the header counts active
    // entries; inactive members stay listed.
    void participants()
    {
        AppRouter router;
        // Ann's own entry says nothing about muting; her muted state in the list comes from the
        // call's "muted" field. Ben's is given in his entry.
        const QJsonArray members{QJsonObject{{"uid", ann.toString()}, {"active", true}},
                                 QJsonObject{{"uid", ben.toString()}, {"active", true}, {"muted", true}},
                                 QJsonObject{{"uid", carl.toString()}, {"active", false}}};
        auto screen = openScreen(router, benCall("confirmed", {{"muted", true}, {"members", members}}));
        const QVariantList list = screen->participants();
        // Three and not four: Ann is the user and also a member, and must not be listed twice.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].toMap().value("uid").toString(), ann.toString());
        QVERIFY(list[0].toMap().value("self").toBool());
        QVERIFY(list[0].toMap().value("muted").toBool());
        QCOMPARE(list[1].toMap().value("uid").toString(), ben.toString());
        QCOMPARE(list[2].toMap().value("uid").toString(), carl.toString());
        QVERIFY(!list[2].toMap().value("active").toBool());
        // Ann and Ben are active; Carl is listed but does not count.
        QCOMPARE(screen->activeParticipantCount(), 2);
        // Names come from the contact lookup, which finishes later than the list itself, so the
        // test waits for Carl's.
        QVERIFY(spinUntil([&] { return screen->participants()[2].toMap().value("name").toString() == "carl User"; }));
    }

    // A connected video call hides its controls 5 s after the last press,
    // never while the device panel is open.
    void videoControlsHide()
    {
        AppRouter router;
        auto screen = openScreen(router, benCall("confirmed", {{"video", true}}));
        
        // The clock must not move before the hide timer runs, or the first 3 s would not count
        // towards it.
        QVERIFY(spinUntil([&] { return screen->hideTimerRunning(); }));
        clock.advance(std::chrono::milliseconds(3000));
        screen->pointerPressed();
        // 3000 + 4999 ms have passed since the timer started, well over 5 s, so the controls are
        // still there only because the press began the 5 s again. One more millisecond hides them.
        clock.advance(std::chrono::milliseconds(4999));
        QVERIFY(screen->controlsVisible());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(!screen->controlsVisible());
        screen->pointerPressed();
        QVERIFY(screen->controlsVisible());
        screen->toggleAudioOutput(); // no devices monitored: the panel opens
        QVERIFY(screen->panelOpen());
        // Twice the hide time passes with the panel open. After it closes, a full 5 s hides the
        // controls again without a further press.
        clock.advance(std::chrono::seconds(10));
        QVERIFY(screen->controlsVisible());
        screen->closeAudioPanel();
        clock.advance(std::chrono::seconds(5));
        QVERIFY(!screen->controlsVisible());
    }
};

MERVANTA_TEST_MAIN(CallScreenTest)
#include "tst_call_screen.moc"
