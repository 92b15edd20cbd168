// The calling service against the local core library: Ann and Ben signed in
// on one service in this process. Placing calls goes through the local
// core's switchboard; the phone-state handler is driven with snapshots that
// the local core posts as scripted (phone_push), in the order and with the
// interleaving a test chooses, and its effects are read from Ann's event log.

#include "api/app/app.h"
#include "api/calls/call_state.h"
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/calls/engine/call_audio_route.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/manual_clock.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace mervanta;
using namespace mervanta::test;

Q_DECLARE_METATYPE(QList<mervanta::DeviceKind>)

class CallingServiceTest : public QObject {
    Q_OBJECT

    OpenAccounts people;
    Uid ann;
    Uid ben;
    int deviceGeneration = 0;
    int pushCount = 0;

    // The event lines of Ann's core log.
    QStringList annEvents() const
    {
        return people.coreLogLines(QStringLiteral("ann"));
    }
    // Lines of one event ("name|") logged since the mark.
    QStringList eventsSince(qsizetype mark, const QString& name) const
    {
        return annEvents().mid(mark).filter(QStringLiteral(": ") + name + QLatin1Char('|'));
    }
    Contact benContact() const
    {
        return firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(currentSession()), ben));
    }

    // Posts a scripted phone snapshot to Ann's open phone streams (no call
    // for an empty object) and returns it as the probe receives it. Items
    // the switchboard posted before (after a device selection) are let
    // through first; a call is told apart by a marker in its caller text.
    PhoneState pushPhone(StreamProbe<PhoneState>& phone, QJsonObject call)
    {
        LocalCore::waitIdle();
        QTest::qWait(20);
        const qsizetype had = phone.items().size();
        const QString marker = QStringLiteral("push %1").arg(++pushCount);
        QJsonObject request{{"cmd", "phone_push"}, {"account", ann.toString()}};
        if (!call.isEmpty())
            call.insert("displayName", marker);
        request.insert("call", call.isEmpty() ? QJsonValue() : QJsonValue(call));
        LocalCore::control(request);
        const auto arrived = [&] {
            if (phone.items().size() <= had)
                return false;
            const PhoneState& last = phone.items().last();
            if (call.isEmpty())
                return !PhoneStateCalls::hasCall(last);
            return PhoneStateCalls::hasCall(last)
                   && PhoneStateCalls::state(last).callInfo().displayName == std::optional<QString>(marker);
        };
        if (!spinUntil(arrived))
            throw std::runtime_error("no phone snapshot");
        return phone.items().last();
    }
    // Audio endpoints with ids not used before, so that no device is current.
    void freshDevices(const QList<int>& kinds)
    {
        QJsonArray devices;
        for (int kind : kinds) {
            ++deviceGeneration;
            devices.append(QJsonObject{{"id", 100 + deviceGeneration}, {"kind", kind},
                                       {"name", QStringLiteral("device %1").arg(deviceGeneration)}});
        }
        LocalCore::control({{"cmd", "audio_devices"}, {"devices", devices}});
    }
    static void setCameras(const QList<int>& ids)
    {
        QJsonArray devices;
        for (int id : ids)
            devices.append(QJsonObject{{"id", id}, {"name", QStringLiteral("camera %1").arg(id)}});
        LocalCore::control({{"cmd", "video_devices"}, {"devices", devices}});
    }
    static QJsonObject callOf(const QString& id, const QString& phase, const QString& direction = "outgoing",
                              bool video = false)
    {
        return {{"callId", id}, {"phase", phase}, {"direction", direction}, {"video", video}, {"peerAlias", "ben"}};
    }
    // Selecting the video device (function 96) since the trace was reset.
    static int videoSelections()
    {
        int count = 0;
        for (const auto& event : LocalCore::trace()) {
            const QJsonArray args = event.toObject().value("args").toArray();
            if (!args.isEmpty() && args.first().toInt() == 96)
                ++count;
        }
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(people.isValid());
        people.open({"ben", "ann"});
        people.addContacts("ann", {"ben"});
        ann = people.uid("ann");
        ben = people.uid("ben");
    }

    void cleanup()
    {
        Clock::install(nullptr);
        LocalCore::control({{"cmd", "phone_push"}, {"account", ann.toString()}, {"call", QJsonValue()}});
        LocalCore::control({{"cmd", "audio_devices"}, {"devices", QJsonValue()}});
        LocalCore::control({{"cmd", "video_devices"}, {"devices", QJsonArray()}});
    }

    // Before the first phone snapshot the call fails, after its log line;
    // choosing an audio device only logs.
    void callingNeedsAPhoneState()
    {
        CallingService calling;
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(calling.callPeer(benContact())));
        QVERIFY(annEvents().filter(QStringLiteral("call_initiated")).last().contains(
            QStringLiteral("{\"peerAlias\":\"ben User\"}")));

        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        const QList<AudioDevice> devices = PhoneStateCalls::audioDevices(phone.items().first());
        const qsizetype mark = annEvents().size();
        calling.selectAudioDevice(devices.first());
        QCOMPARE(eventsSince(mark, "call_audio_device_selected").size(), 1);
        QVERIFY(eventsSince(mark, "call_audio_device_selected").first().contains(
            "{\"device\":\"Headset\",\"kind\":\"DeviceKind.headset\"}"));
    }

    // On the latest snapshot: the call goes out to Ben and rings at his
    // phone. His phone is open first: the switchboard reaches no one
    // without it and ends the call one step after it was placed, so the
    // service would be in the call only between two snapshots that a slow
    // run can hand over together.
    void callingPlacesTheCall()
    {
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(people.session(QStringLiteral("ben"))));
        QVERIFY(benPhone.waitItems(1));
        CallingService calling;
        awaitTask(calling.initCallingService());
        QVERIFY(calling.isMonitoringAudioDevices());
        QVERIFY(spinUntil([&] { return calling.hasPhoneState(); }));
        const qsizetype logged = annEvents().filter(QStringLiteral("call_initiated")).size();
        awaitTask(calling.callPeer(benContact()));
        QCOMPARE(annEvents().filter(QStringLiteral("call_initiated")).size(), logged + 1);

        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        const auto outgoingToBen = [&] {
            if (phone.items().isEmpty() || !PhoneStateCalls::hasCall(phone.items().last()))
                return false;
            const CallInfo info = PhoneStateCalls::state(phone.items().last()).callInfo();
            return info.direction == CallDirection::outgoing;
        };
        QVERIFY(spinUntil(outgoingToBen, 20000));
        QVERIFY(spinUntil([&] { return calling.isInCall(); }));
        // Ben's phone rings meanwhile; the call stays until Ann withdraws it.
        QVERIFY(spinUntil([&] {
            return !benPhone.items().isEmpty() && PhoneStateCalls::hasCall(benPhone.items().last()) &&
                   PhoneStateCalls::state(benPhone.items().last()).callInfo().direction == CallDirection::incoming;
        }, 20000));
        QVERIFY(calling.isInCall());
        PhoneStateCalls::reject(phone.items().last());
        QVERIFY(spinUntil([&] { return !PhoneStateCalls::hasCall(phone.items().last()); }, 20000));
        QVERIFY(spinUntil([&] { return !calling.isInCall(); }));
        calling.teardown();
        QVERIFY(!calling.hasPhoneState());
        QVERIFY(!calling.isMonitoringAudioDevices());
    }

    void audioRouteRemembersTheCallsKind()
    {
        CallAudioRoute route;
        route.report(QStringLiteral("a"), DeviceKind::headset);
        route.report(QStringLiteral("a"), std::nullopt);
        const QList<DeviceKind> available{DeviceKind::headset, DeviceKind::loudspeaker};
        QCOMPARE(route.shown(std::nullopt, available), std::optional<DeviceKind>(DeviceKind::headset));
        QCOMPARE(route.shown(std::nullopt, {DeviceKind::loudspeaker}), std::nullopt);
        QCOMPARE(route.shown(DeviceKind::loudspeaker, available), std::optional<DeviceKind>(DeviceKind::loudspeaker));
        route.report(QStringLiteral("b"), std::nullopt);
        QCOMPARE(route.shown(std::nullopt, available), std::nullopt);
        QCOMPARE(route.shown(DeviceKind::loudspeaker, available), std::optional<DeviceKind>(DeviceKind::loudspeaker));
    }

    void preferredAudioDevice_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QString>("selected");
        // DeviceKind: headset 0, bluetooth 1, earpiece 2, loudspeaker 3, combined 5.
        QTest::newRow("loudspeaker headset bluetooth") << QList<int>{3, 0, 1} << "DeviceKind.headset";
        QTest::newRow("bluetooth combined") << QList<int>{1, 5} << "DeviceKind.combined";
        QTest::newRow("earpiece loudspeaker") << QList<int>{2, 3} << "DeviceKind.earpiece";
        QTest::newRow("loudspeaker bluetooth") << QList<int>{3, 1} << "DeviceKind.bluetooth";
        QTest::newRow("none") << QList<int>{} << "";
    }
    // A contacting snapshot without a current device selects the preferred
    // one; with a current device nothing is selected.
    void preferredAudioDevice()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QString, selected);
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        freshDevices(kinds);
        const qsizetype mark = annEvents().size();
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("pref", "contacting"))));
        const QStringList chosen = eventsSince(mark, "desktop_audio_device_selected");
        if (selected.isEmpty()) {
            QVERIFY(chosen.isEmpty());
            return;
        }
        QCOMPARE(chosen.size(), 1);
        QVERIFY2(chosen.first().contains("\"kind\":\"" + selected + "\""), qPrintable(chosen.first()));
        // The selection is now current: the next contacting snapshot keeps it.
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("pref", "contacting"))));
        QCOMPARE(eventsSince(mark, "desktop_audio_device_selected").size(), 1);
    }

    // Outgoing: the audio set-up runs at every contacting snapshot and never
    // at ringing.
    void outgoingCallSetsUpAudioWhileContacting()
    {
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        const qsizetype mark = annEvents().size();
        for (const QString phase : {"contacting", "contacting", "ringing", "ringing"}) {
            freshDevices({3, 0});
            awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("out", phase))));
        }
        QCOMPARE(eventsSince(mark, "desktop_audio_device_selected").size(), 2);
        QCOMPARE(eventsSince(mark, "call_session_reset").size(), 1);
        QVERIFY(calling.isInCall());
        QVERIFY(calling.isMonitoringAudioDevices());
    }

    // Incoming: at the first ringing snapshot only, also when a later
    // snapshot's run finishes before the first one's (which waits for a
    // camera here).
    void incomingCallSetsUpAudioOnceHoweverRunsInterleave()
    {
        ManualClock clock;
        Clock::install(&clock);
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        const qsizetype mark = annEvents().size();
        freshDevices({3, 0});
        QCoro::Task<void> first = calling.handlePhoneState(pushPhone(phone, callOf("in", "ringing", "incoming", true)));
        for (int i = 0; i < 2; ++i) {
            freshDevices({3, 0});
            awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("in", "ringing", "incoming", true))));
        }
        // The later runs are done; the first still waits for a camera.
        QCOMPARE(eventsSince(mark, "call_ringing").size(), 2);
        QVERIFY(eventsSince(mark, "video_init_no_devices").isEmpty());
        clock.advance(CallingService::kCameraWait);
        awaitTask(std::move(first));
        QCOMPARE(eventsSince(mark, "call_ringing").size(), 3);
        QCOMPARE(eventsSince(mark, "desktop_audio_device_selected").size(), 1);
        // A video call whose camera list stays empty for 5 s.
        QCOMPARE(eventsSince(mark, "video_init_no_devices").size(), 1);
        QCOMPARE(calling.currentVideoDeviceId(), std::nullopt);
        QVERIFY(eventsSince(mark, "call_state_ringing").first().contains(
            "{\"isInCall\":false,\"isVideoCall\":true,\"ringingInit\":false}"));
        QCOMPARE(eventsSince(mark, "set_in_call_true").size(), 1);
    }

    // Two disconnected snapshots of one call log its end once; both leave
    // the call.
    void disconnectIsHandledOnce()
    {
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        const qsizetype mark = annEvents().size();
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("end", "contacting"))));
        QVERIFY(calling.isInCall());
        QJsonObject ended = callOf("end", "disconnected");
        ended.insert("security", "suiteb");
        ended.insert("fingerprint", "AB12");
        awaitTask(calling.handlePhoneState(pushPhone(phone, ended)));
        QVERIFY(!calling.isInCall());
        QVERIFY(!calling.isMonitoringAudioDevices());
        QVERIFY(calling.audioDevices().isEmpty());
        awaitTask(calling.handlePhoneState(pushPhone(phone, ended)));
        QVERIFY(!calling.isInCall());
        const QStringList disconnected = eventsSince(mark, "call_disconnected");
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(disconnected.first().contains(
            "call_disconnected|audio_call|{\"endStatus\":\"CallEndStatus.hangup\",\"direction\":\"outgoing\"}"));
        const QStringList printed = eventsSince(mark, "phone_call_log").filter("disconnected");
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed.first().contains(
            "{\"label\":\"CallEndStatus.hangup disconnected\",\"fingerprint\":\"[AB12] \"}"));
        // A snapshot without a call afterwards changes nothing more.
        awaitTask(calling.handlePhoneState(pushPhone(phone, {})));
        QVERIFY(eventsSince(mark, "call_forced_cleanup").isEmpty());
        QVERIFY(eventsSince(mark, "phone_state_changed").last().contains("{\"hasCall\":false,\"state\":\"no_call\"}"));
    }

    // The in-call signal tells each change once, with the new value already
    // readable, and nothing while the value stays: a call that goes through
    // its phases and ends, then one that rings in and vanishes.
    void inCallSignalTellsEachChange()
    {
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        QList<bool> told;
        connect(&calling, &CallingService::isInCallChanged, this, [&] { told.append(calling.isInCall()); });
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("signal", "contacting"))));
        QCOMPARE(told, QList<bool>{true});
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("signal", "connecting"))));
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("signal", "disconnected"))));
        QCOMPARE(told, (QList<bool>{true, false}));
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("signal", "disconnected"))));
        QCOMPARE(told, (QList<bool>{true, false}));
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("rung", "ringing", "incoming"))));
        awaitTask(calling.handlePhoneState(pushPhone(phone, {})));
        QCOMPARE(told, (QList<bool>{true, false, true, false}));
    }

    // A call that vanishes without a disconnected state is cleaned up once.
    void callWithoutDisconnectIsCleanedUp()
    {
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        const qsizetype mark = annEvents().size();
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("gone", "connecting"))));
        QVERIFY(calling.isInCall());
        awaitTask(calling.handlePhoneState(pushPhone(phone, {})));
        awaitTask(calling.handlePhoneState(pushPhone(phone, {})));
        QVERIFY(!calling.isInCall());
        QCOMPARE(eventsSince(mark, "call_forced_cleanup").size(), 1);
        QCOMPARE(eventsSince(mark, "phone_call_log").filter("forced_cleanup disconnected").size(), 1);
    }

    // A new call id without a disconnect in between starts a new session:
    // video mute and camera are cleared without a command to the core.
    void newCallIdResetsTheSession()
    {
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("c1", "confirmed"))));
        awaitTask(calling.toggleVideoMuted());
        QVERIFY(calling.videoMuted());
        QCOMPARE(calling.currentVideoDeviceId(), std::optional<int64_t>(-1));
        LocalCore::reset();
        const qsizetype mark = annEvents().size();
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("c2", "confirmed"))));
        QCOMPARE(eventsSince(mark, "call_session_reset").size(), 1);
        QVERIFY(eventsSince(mark, "call_session_reset").first().contains("{\"callId\":\"c2\"}"));
        QVERIFY(!calling.videoMuted());
        QCOMPARE(calling.currentVideoDeviceId(), std::nullopt);
        QCOMPARE(videoSelections(), 0);
    }

    // The camera at the start of a video call, and muting and unmuting it.
    void videoMuteFollowsTheCameras()
    {
        ManualClock clock;
        Clock::install(&clock);
        CallingService calling;
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        setCameras({7, 8});
        const qsizetype mark = annEvents().size();
        awaitTask(calling.handlePhoneState(pushPhone(phone, callOf("v1", "connecting", "outgoing", true))));
        QCOMPARE(calling.currentVideoDeviceId(), std::optional<int64_t>(7));
        QVERIFY(eventsSince(mark, "video_initialized").first().contains("{\"device\":\"camera 7\"}"));

        // The remembered camera comes back when it is still there.
        awaitTask(calling.toggleVideoMuted());
        QVERIFY(calling.videoMuted());
        setCameras({8, 7});
        awaitTask(calling.toggleVideoMuted());
        QVERIFY(!calling.videoMuted());
        QCOMPARE(calling.currentVideoDeviceId(), std::optional<int64_t>(7));

        // Gone: the first camera of the list.
        awaitTask(calling.toggleVideoMuted());
        setCameras({9, 10});
        awaitTask(calling.toggleVideoMuted());
        QCOMPARE(calling.currentVideoDeviceId(), std::optional<int64_t>(9));

        // No camera at all: stays muted.
        awaitTask(calling.toggleVideoMuted());
        setCameras({});
        awaitTask(calling.toggleVideoMuted());
        QVERIFY(calling.videoMuted());
        QCOMPARE(calling.currentVideoDeviceId(), std::optional<int64_t>(-1));
        QCOMPARE(eventsSince(mark, "call_video_unmute_no_devices").size(), 1);
        QCOMPARE(eventsSince(mark, "call_video_mute_toggle").size(), 5);
    }

    // Without a phone snapshot the toggle fails and is logged; nothing
    // changes.
    void videoMuteWithoutAPhoneIsLogged()
    {
        CallingService calling;
        const qsizetype mark = annEvents().size();
        awaitTask(calling.toggleVideoMuted());
        QVERIFY(!calling.videoMuted());
        QCOMPARE(eventsSince(mark, "call_video_mute_toggle_error").size(), 1);
    }

    // An error on the phone stream is logged and the stream is opened again
    // after a back-off, so later calls still reach the session.
    void phoneStreamReopensAfterAnError()
    {
        ManualClock clock;
        Clock::install(&clock);
        CallingService calling;
        awaitTask(calling.initCallingService());
        QVERIFY(spinUntil([&] { return calling.hasPhoneState(); }));
        const qsizetype mark = annEvents().size();
        LocalCore::control({{"cmd", "phone_fail"}, {"account", ann.toString()}, {"text", "line dropped"}});
        QVERIFY(spinUntil([&] { return !calling.isFollowingPhone(); }));
        const QStringList errors = eventsSince(mark, "phone_stream_error");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("ERROR UI.error") && errors.first().contains("line dropped")
                     && errors.first().contains("\"retryInMs\":1000"),
                 qPrintable(errors.first()));
        clock.advance(std::chrono::milliseconds(999));
        QVERIFY(!calling.isFollowingPhone());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(calling.isFollowingPhone());

        // The new stream delivers calls again.
        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        QVERIFY(phone.waitItems(1));
        pushPhone(phone, callOf("after", "ringing", "incoming"));
        QVERIFY(spinUntil([&] { return calling.isInCall(); }));
        pushPhone(phone, {});
        QVERIFY(spinUntil([&] { return !calling.isInCall(); }));
        calling.teardown();
        QVERIFY(!calling.isFollowingPhone());
        QCOMPARE(clock.pendingTimers(), 0);
    }
};

MERVANTA_TEST_MAIN(CallingServiceTest)
#include "tst_calling_service.moc"
