// The call kit driven by the local core library, as the core library drives
// it: Ben calls Ann, Ann's process reports the incoming call with Ben's
// name (the balloon), tells the call kit when it stops ringing and frees it
// when it ends; during the call Ann's phone offers the router's devices and
// selecting one pins it in the router.

#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/devices/audio_device_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/transport/binding_entry_point.h"
#include "plugin/audio/fake_audio_endpoints.h"
#include "plugin/callkit/call_kit.h"
#include "plugin/entry/core_exports.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QJsonObject>
#include <QTest>

#include <mutex>

using namespace mervanta;
using namespace mervanta::test;

namespace call_kit_core_test {

// The tray as the call kit reaches it, from the core library's threads.
struct BalloonLog {
    // Held by the copying readers below and by both tray callbacks, so the fields change together
    // and the test thread never sees half an update.
    std::mutex mutex;
    // One "title / text" entry for each balloon, in the order shown. It is not cleared between
    // test cases.
    QStringList shown;
    QList<uint64_t> removed;
    uint64_t next = 0;
    // Id of the balloon now on show, 0 when there is none. Ids come from ++next, so the first
    // balloon is 1 and 0 stays free for this.
    uint64_t current = 0;

    // Returns a copy made under the lock, so the caller can poll and compare it while core threads
    // go on appending.
    QStringList shownNow()
    {
        std::lock_guard lock(mutex);
        return shown;
    }
    QList<uint64_t> removedNow()
    {
        std::lock_guard lock(mutex);
        return removed;
    }
};

} // namespace call_kit_core_test

using namespace call_kit_core_test;

// The two cases share the accounts, the router, the balloon log and the core's counters. The first
// compares exact totals, such as one report and one balloon, so it has to run before any other
// case that makes a call; Qt Test runs the slots in the order they are declared.
class CallKitCoreTest : public QObject {
    Q_OBJECT

    OpenAccounts people;
    Uid ann;
    Uid ben;
    // Both live as long as the process: the core library keeps the service.
    std::shared_ptr<messaging::FakeAudioEndpoints::Control> endpoints =
        std::make_shared<messaging::FakeAudioEndpoints::Control>();
    // The initializer copies `endpoints`, so that member must stay declared above this one. The
    // fake endpoints share the control object, which is how the devices set in initTestCase reach
    // the router.
    messaging::AudioRouter* router =
        new messaging::AudioRouter(std::make_unique<messaging::FakeAudioEndpoints>(endpoints));
    BalloonLog* balloons = new BalloonLog;

    PhoneState latestOf(StreamProbe<PhoneState>& phone)
    {
        // Throws instead of using QVERIFY, whose plain return does not fit a function that returns
        // a value.
        if (!phone.waitItems(1))
            throw std::runtime_error("no phone snapshot");
        return phone.items().last();
    }
    // The phase is the index of the alternative the call state holds, so these numbers depend on
    // the order of the alternatives. The cases wait for 1 before the call is answered and for 4
    // after.
    bool waitForPhase(StreamProbe<PhoneState>& phone, std::size_t phase)
    {
        return spinUntil(
            [&] {
                const PhoneState last = latestOf(phone);
                // hasCall comes first, so the state is not read from a snapshot without a call.
                return PhoneStateCalls::hasCall(last) && PhoneStateCalls::state(last).value.index() == phase;
            },
            20000);
    }
    QStringList deviceNames(StreamProbe<PhoneState>& phone)
    {
        QStringList names;
        for (const AudioDevice& device : PhoneStateCalls::audioDevices(latestOf(phone)))
            names << AudioDeviceCalls::name(device);
        return names;
    }
    // `from` and `session` must belong to the same account: the contact is looked up in that
    // session's list and the call is then made from that phone's newest snapshot.
    void call(StreamProbe<PhoneState>& from, const Uid& to, const Messaging& session)
    {
        PhoneStateCalls::makeCall(latestOf(from),
                                  firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(session), to)));
    }
    void waitNoCall(StreamProbe<PhoneState>& phone)
    {
        QVERIFY(spinUntil([&] { return !PhoneStateCalls::hasCall(latestOf(phone)); }, 20000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(people.isValid());
        people.start();
        people.open({"ben", "ann"});
        people.addContacts("ann", {"ben"});
        ann = people.uid("ann");
        ben = people.uid("ben");
        LocalCore::control({{"cmd", "call_timing"}, {"step_ms", 20}, {"linger_ms", 200}});
        // One microphone and two outputs make 1 x 2 = 2 pairs, the two devices Ann's phone is
        // expected to offer during the call. The ids "mic" and "usb" return in the route checks.
        endpoints->set({{"mic", "Laptop microphone", 10, u"{LAPTOP}"}},
                       {{"spk", "Speakers", 1, u"{LAPTOP}"}, {"usb", "Headset", 3, u"{USB}"}});
        endpoints->set_default(messaging::EndpointDirection::capture, messaging::EndpointRole::communications, "mic");
        // The speakers are the default output, so a later change of the render route to "usb"
        // shows the selection at work and not the default.
        endpoints->set_default(messaging::EndpointDirection::render, messaging::EndpointRole::communications, "spk");

        const lynthorn::CoreExports exports = lynthorn::CoreExports::resolve(&BindingEntryPoint::lookup);
        QVERIFY(exports.callKitServiceRegister != nullptr);
        // The callbacks capture this pointer and not the test object, because the core library
        // keeps the service for as long as the process lives.
        BalloonLog* log = balloons;
        exports.callKitServiceRegister(messaging::CallKit::make_service(
            *router, {[log](std::string_view title, std::string_view text) {
                          std::lock_guard lock(log->mutex);
                          log->shown << QString::fromUtf8(title.data(), qsizetype(title.size())) + " / " +
                                            QString::fromUtf8(text.data(), qsizetype(text.size()));
                          log->current = ++log->next;
                          return log->current;
                      },
                      [log](uint64_t id) {
                          std::lock_guard lock(log->mutex);
                          // Logs a removal when it names the balloon on show. If balloon 1 is
                          // removed twice, the first call sets `current` to 0 and the second adds
                          // nothing.
                          if (id == log->current) {
                              log->removed << id;
                              log->current = 0;
                          }
                      }}));
        QCOMPARE(LocalCore::control({{"cmd", "call_kit"}}).value("installed").toBool(), true);
    }

    void incomingCallIsReportedAndFollowed()
    {
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(people.session("ann")));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(people.session("ben")));
        // Taken before the call, to compare with once the call kit's devices have gone again.
        const QStringList builtIn = deviceNames(annPhone);

        call(benPhone, ann, people.session("ben"));
        QVERIFY(waitForPhase(annPhone, 1));
        const QString benName = *PhoneStateCalls::state(latestOf(annPhone)).callInfo().displayName;
        QVERIFY(!benName.isEmpty());
        // The balloon comes from a core thread and may trail the phone's snapshot, so the exact
        // comparison waits for an entry first.
        QVERIFY(spinUntil([&] { return !balloons->shownNow().isEmpty(); }, 20000));
        QCOMPARE(balloons->shownNow(), QStringList{"Incoming call / " + benName});

        // While the call kit's call lives, the phone's devices are the
        // router's pairs, with their kinds.
        QVERIFY(spinUntil(
            [&] { return deviceNames(annPhone) == QStringList{"Speakers + Laptop microphone", "Headset + Laptop microphone"}; },
            20000));
        // The wait above matched the whole list in order, so index 0 is the speakers and index 1
        // the headset.
        const QList<AudioDevice> devices = PhoneStateCalls::audioDevices(latestOf(annPhone));
        QCOMPARE(AudioDeviceCalls::kind(devices[0]), DeviceKind::loudspeaker);
        QCOMPARE(AudioDeviceCalls::kind(devices[1]), DeviceKind::combined);
        QVERIFY(AudioDeviceCalls::id(devices[0]) != AudioDeviceCalls::id(devices[1]));

        // Selecting one pins its pair in the router.
        PhoneStateCalls::selectDevice(latestOf(annPhone), devices[1]);
        QVERIFY(spinUntil([&] { return router->render_route_id() == "usb"; }, 20000));
        // Both pairs use the same microphone, so the capture side is "mic" whichever is selected.
        // The core's id for the pair puts capture before render: "mic|usb".
        QCOMPARE(router->capture_route_id(), std::string("mic"));
        QCOMPARE(LocalCore::control({{"cmd", "call_kit"}}).value("selected").toString(), QString("mic|usb"));

        // Answered: no longer ringing, the balloon goes.
        PhoneStateCalls::answer(latestOf(annPhone));
        QVERIFY(waitForPhase(annPhone, 4));
        // Checked while the call is still up, so the removal comes from the end of ringing and not
        // from the end of the call.
        QVERIFY(spinUntil([&] { return balloons->removedNow().size() == 1; }, 20000));
        QCOMPARE(LocalCore::control({{"cmd", "call_kit"}}).value("ringingEnded").toInt(), 1);

        // Ended: the connection is freed (its control released), nothing
        // more is removed, and the phone has its own devices again.
        PhoneStateCalls::reject(latestOf(benPhone));
        waitNoCall(annPhone);
        waitNoCall(benPhone);
        QVERIFY(spinUntil([&] { return deviceNames(annPhone) == builtIn; }, 20000));
        // The counters are read once, without polling, so this has to follow the wait for the
        // built-in devices.
        const QJsonObject kit = LocalCore::control({{"cmd", "call_kit"}});
        QCOMPARE(kit.value("reports").toInt(), 1);
        QCOMPARE(kit.value("frees").toInt(), 1);
        QCOMPARE(kit.value("controlsReleased").toInt(), 1);
        QCOMPARE(kit.value("live").toInt(), 0);
        QCOMPARE(balloons->removedNow().size(), 1);
        // Outgoing calls are not the call kit's.
        QCOMPARE(balloons->shownNow().size(), 1);
    }

    void aCallThatStopsRingingUnansweredLosesItsBalloon()
    {
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(people.session("ann")));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(people.session("ben")));
        // Reports and removals carry over from earlier cases, so this one measures growth from
        // these starting values.
        const int64_t reports = LocalCore::control({{"cmd", "call_kit"}}).value("reports").toInt();
        const qsizetype removed = balloons->removedNow().size();
        call(benPhone, ann, people.session("ben"));
        QVERIFY(waitForPhase(annPhone, 1));
        // Ben must not hang up before the call kit has the report, or there might be no balloon to
        // lose.
        QVERIFY(spinUntil([&] { return LocalCore::control({{"cmd", "call_kit"}}).value("reports").toInt() == reports + 1; },
                          20000));
        // Ben gives up before Ann answers.
        PhoneStateCalls::reject(latestOf(benPhone));
        waitNoCall(annPhone);
        QVERIFY(spinUntil([&] { return balloons->removedNow().size() == removed + 1; }, 20000));
        const QJsonObject kit = LocalCore::control({{"cmd", "call_kit"}});
        QCOMPARE(kit.value("live").toInt(), 0);
        // Compares totals with each other, not with a fixed number: after the first case both are
        // 2, and if this case runs alone both are 1.
        QCOMPARE(kit.value("frees").toInt(), kit.value("reports").toInt());
        QCOMPARE(kit.value("controlsReleased").toInt(), kit.value("reports").toInt());
    }
};

MERVANTA_TEST_MAIN(CallKitCoreTest)
#include "tst_call_kit_core.moc"
