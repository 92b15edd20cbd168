// The call kit as the core library uses it through its C tables: the
// incoming call's balloon and when it goes, the control released once, the
// device list and selection delivered as device objects before a subscribe
// returns, selections pinned in the router, the device kinds, and frees of
// nothing.

#include "plugin/audio/fake_audio_endpoints.h"
#include "plugin/callkit/call_kit.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using messaging::AudioEndpoint;
using messaging::CallBalloons;
using messaging::CallKit;
using messaging::DuplexDevice;
using messaging::EndpointDirection;
using messaging::EndpointRole;
using messaging::FakeAudioEndpoints;
using messaging::AudioRouter;

namespace call_kit_test {

// The tray as the call kit sees it: numbered balloons, only the last one
// shown can be removed.
struct FakeTray {
    // The defaulted comparison lets a test compare the whole list of balloons, titles and texts,
    // in one step.
    struct Balloon {
        std::string title;
        std::string text;
        bool operator==(const Balloon&) const = default;
    };
    std::vector<Balloon> shown;
    // Holds only removals that took effect, in order. A request for an older balloon leaves no
    // trace here.
    std::vector<uint64_t> removed;
    // The id of the balloon on show, or 0 for none. Ids start at 1, so 0 never names a balloon.
    uint64_t current = 0;

    // Both callbacks hold a pointer to this tray, so it must stay where it is and outlive the
    // service that is given them.
    CallBalloons balloons()
    {
        return {[this](std::string_view title, std::string_view text) {
                    shown.push_back({std::string(title), std::string(text)});
                    // The id is the number of balloons shown so far: the third one gets 3, and ids
                    // never repeat within a test.
                    current = shown.size();
                    return current;
                },
                [this](uint64_t id) {
                    // A call that ends after a newer balloon replaced its own passes an old id.
                    // Ignoring it leaves the newer balloon up.
                    if (id == current) {
                        removed.push_back(id);
                        current = 0;
                    }
                }};
    }
};

// The core library's side of a call.
struct FakeControl : MessagingCallKit_Control {
    int releases = 0;
};

// The casts back to the fake types hold because each fake derives from the C struct it is passed
// as. The control lives on the test's stack, so releasing it only counts and frees nothing.
void releaseControl(MessagingCallKit_Control* control)
{
    ++static_cast<FakeControl*>(control)->releases;
}

// Filled by position, so the order has to match the table's declaration. The tables are constants
// with static storage and stay valid for each object that points to them.
constexpr MessagingCallKit_ControlTable controlTable = {&releaseControl};

// Travels through the C interface as the untyped context and is cast back in the two callbacks
// below.
struct Reported {
    std::vector<MessagingCallKit_Connection*> connections;
    int ends = 0;
};

// Only records the pointer. The test that receives the connection has to free it through its
// table.
void onConnection(void* context, MessagingCallKit_Connection* connection)
{
    static_cast<Reported*>(context)->connections.push_back(connection);
}

void onEnd(void* context)
{
    ++static_cast<Reported*>(context)->ends;
}

// What a listener got: each device as "id/name/kind".
std::string describe(MessagingCallKit_AudioDevice* device)
{
    // The texts are copied into a new string, so the result stays valid after the device is freed.
    // A typical result is "mic|spk/Speakers + Laptop microphone/3".
    return std::string(device->table->id(device)) + "/" + device->table->name(device) + "/" +
           std::to_string(device->table->kind(device));
}

struct FakeListListener : MessagingCallKit_DeviceListListener {
    std::vector<std::vector<std::string>> updates;
    int releases = 0;
};

void releaseListListener(MessagingCallKit_DeviceListListener* self)
{
    ++static_cast<FakeListListener*>(self)->releases;
}

// Takes ownership of the devices but not of the array, and turns each device into text before
// freeing it.
void updateList(MessagingCallKit_DeviceListListener* self, MessagingCallKit_AudioDevice** devices, uint64_t count)
{
    std::vector<std::string> update;
    // An empty list must come as a null array. Anything else adds this marker, so a test that
    // expects an empty update fails and shows why.
    if (count == 0 && devices != nullptr)
        update.push_back("array without devices");
    for (uint64_t i = 0; i < count; ++i) {
        update.push_back(describe(devices[i]));
        // The devices are the listener's to free.
        devices[i]->table->free(devices[i]);
    }
    static_cast<FakeListListener*>(self)->updates.push_back(update);
}

constexpr MessagingCallKit_DeviceListListenerTable listListenerTable = {&releaseListListener, &updateList};

struct FakeSelectedListener : MessagingCallKit_SelectedDeviceListener {
    std::vector<std::string> updates;
    int releases = 0;
};

void releaseSelectedListener(MessagingCallKit_SelectedDeviceListener* self)
{
    ++static_cast<FakeSelectedListener*>(self)->releases;
}

// A null device would be recorded as "none", so a missing selection shows up in the comparison
// instead of crashing the test.
void updateSelected(MessagingCallKit_SelectedDeviceListener* self, MessagingCallKit_AudioDevice* device)
{
    static_cast<FakeSelectedListener*>(self)->updates.push_back(device != nullptr ? describe(device) : "none");
    if (device != nullptr)
        device->table->free(device);
}

constexpr MessagingCallKit_SelectedDeviceListenerTable selectedListenerTable = {&releaseSelectedListener,
                                                                                &updateSelected};

// Fills the whole struct with 0xAB before setting the name. Code that reads anything besides
// caller_name then works on junk rather than on convenient zeros.
MessagingCallKit_CallInfo callFrom(const char* name)
{
    MessagingCallKit_CallInfo info;
    std::memset(&info, 0xAB, sizeof info);
    info.caller_name = name;
    return info;
}

// All bytes other than ringing stay 1. With ringing at 0, code that read more than that one byte
// would still see a nonzero value and miss the end of the ringing.
MessagingCallKit_CallState stateWithFirstByte(uint8_t first)
{
    MessagingCallKit_CallState state;
    std::memset(&state, 0x01, sizeof state);
    state.ringing = first;
    return state;
}

// A service over a router with one microphone and two speaker endpoints of
// the machine (its laptop microphone and speakers, and a USB headset's).
struct CallKitFixture {
    std::shared_ptr<FakeAudioEndpoints::Control> endpoints = std::make_shared<FakeAudioEndpoints::Control>();
    // The member order matters: the service is made from the router and the tray, so both must
    // exist before it.
    AudioRouter router{std::make_unique<FakeAudioEndpoints>(endpoints)};
    FakeTray tray;
    MessagingCallKit_Service* service = CallKit::make_service(router, tray.balloons());

    CallKitFixture()
    {
        // The microphone and the speakers share a container, so they make one device that isn't
        // split. The headset is in another, so pairing it with this microphone gives a split
        // device.
        endpoints->set({{"mic", "Laptop microphone", 10, u"{LAPTOP}"}},
                       {{"spk", "Speakers", 1, u"{LAPTOP}"}, {"usb", "Headset", 3, u"{USB}"}});
        endpoints->set_default(EndpointDirection::capture, EndpointRole::communications, "mic");
        endpoints->set_default(EndpointDirection::render, EndpointRole::communications, "spk");
    }
    // Runs before the members are destroyed, so the service is freed while its router and tray
    // still exist.
    ~CallKitFixture() { CallKit::free_service(service); }

    // Reports a call and returns its connection, which the caller must free. The context is a
    // local variable, so this works only because the connection is handed over before
    // report_incoming_call returns.
    MessagingCallKit_Connection* report(FakeControl& control, const char* name)
    {
        Reported reported;
        service->table->report_incoming_call(service, &control, callFrom(name), &reported, &onConnection, &onEnd);
        // Handed over before the report returned, once; the end never.
        Q_ASSERT(reported.connections.size() == 1 && reported.ends == 0);
        return reported.connections.front();
    }
};

} // namespace call_kit_test

using namespace call_kit_test;

// Each test plays the core library: it reports a call, works through the tables of the objects it
// gets back, and frees each of them itself.
class CallKitTest : public QObject {
    Q_OBJECT

private slots:
    void deviceKinds_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<uint>("formFactor");
        QTest::addColumn<uint>("kind");
        // Split is decided first: form factors 1 and 5 both give kind 5 here, while unsplit they
        // give 3 and 0.
        QTest::newRow("split speakers") << true << 1u << 5u;
        QTest::newRow("split headset") << true << 5u << 5u;
        QTest::newRow("speakers") << false << 1u << 3u;
        // Headphones and headset share kind 0, so the two form factors can't be told apart from
        // the kind.
        QTest::newRow("headphones") << false << 3u << 0u;
        QTest::newRow("headset") << false << 5u << 0u;
        QTest::newRow("handset") << false << 6u << 2u;
        // Form factors 2, 8 and 10 have no kind of their own and share 4.
        QTest::newRow("line out") << false << 2u << 4u;
        QTest::newRow("unknown") << false << 10u << 4u;
        QTest::newRow("digital") << false << 8u << 4u;
    }

    void deviceKinds()
    {
        QFETCH(bool, split);
        QFETCH(uint, formFactor);
        QFETCH(uint, kind);
        // Only the two fields that decide the kind are set; id and name stay as they are by
        // default.
        DuplexDevice device;
        device.split = split;
        device.form_factor = formFactor;
        QCOMPARE(messaging::call_device_kind(device), kind);
        // Bluetooth is never reported.
        QVERIFY(messaging::call_device_kind(device) != MESSAGING_CALL_KIT_KIND_BLUETOOTH);
    }

    void incomingCallBalloonShowsTheCaller_data()
    {
        QTest::addColumn<QByteArray>("name");
        // Needed as a column of its own because constData() of an empty QByteArray points to an
        // empty string and is never null.
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("text");
        QTest::newRow("named") << QByteArray("Alice") << false << "Alice";
        // The name is passed as UTF-8 bytes. The two bytes C3 AB are one character and must reach
        // the balloon unchanged.
        QTest::newRow("not ASCII") << QByteArray("Zo\xc3\xab") << false << QString::fromUtf8("Zo\xc3\xab");
        // An empty name and a null name lead to the same fallback, so the balloon never has a
        // blank text.
        QTest::newRow("empty name") << QByteArray() << false << "Incoming call";
        QTest::newRow("no name") << QByteArray() << true << "Incoming call";
    }

    void incomingCallBalloonShowsTheCaller()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, null);
        QFETCH(QString, text);
        CallKitFixture f;
        FakeControl control{{&controlTable}};
        MessagingCallKit_Connection* connection = f.report(control, null ? nullptr : name.constData());
        QVERIFY(connection != nullptr);
        QCOMPARE(f.tray.shown, (std::vector<FakeTray::Balloon>{{"Incoming call", text.toStdString()}}));
        // The control is held for as long as the connection lives. Only the free below gives it
        // back.
        QCOMPARE(control.releases, 0);
        connection->table->free(connection);
        QCOMPARE(control.releases, 1);
    }

    // A balloon ends with the ringing, not with the call: the first state whose ringing is 0
    // removes it, and the later free finds nothing left to remove.
    void ringingEndsTheBalloonOnce()
    {
        CallKitFixture f;
        FakeControl control{{&controlTable}};
        MessagingCallKit_Connection* connection = f.report(control, "Alice");
        // Still ringing: nothing changes.
        connection->table->update_call_state(connection, stateWithFirstByte(1));
        QVERIFY(f.tray.removed.empty());
        // A new name keeps the balloon as shown.
        MessagingCallKit_CallerInfo info{7, "Bob"};
        connection->table->update_caller_info(connection, info);
        // A caller update without a name must be accepted too. Neither update shows a second
        // balloon.
        connection->table->update_caller_info(connection, MessagingCallKit_CallerInfo{7, nullptr});
        QCOMPARE(f.tray.shown.size(), size_t(1));
        connection->table->update_call_state(connection, stateWithFirstByte(0));
        // This was the first balloon shown, so its id is 1.
        QCOMPARE(f.tray.removed, (std::vector<uint64_t>{1}));
        connection->table->update_call_state(connection, stateWithFirstByte(0));
        // The later free removes nothing and releases the control once.
        connection->table->free(connection);
        QCOMPARE(f.tray.removed, (std::vector<uint64_t>{1}));
        QCOMPARE(control.releases, 1);
    }

    void freeingTheConnectionEndsTheBalloon()
    {
        CallKitFixture f;
        FakeControl first{{&controlTable}};
        FakeControl second{{&controlTable}};
        MessagingCallKit_Connection* firstCall = f.report(first, "Alice");
        // The call was never answered or declined, so here the free itself has to take the balloon
        // away.
        firstCall->table->free(firstCall);
        QCOMPARE(f.tray.removed, (std::vector<uint64_t>{1}));
        // A call whose balloon was replaced by a newer one leaves that one.
        MessagingCallKit_Connection* secondCall = f.report(second, "Bob");
        FakeControl third{{&controlTable}};
        // The tray now shows balloon 3 while the second call is still open with id 2.
        MessagingCallKit_Connection* thirdCall = f.report(third, "Carol");
        // Asks at most for balloon 2, which is no longer the current one, so Carol's balloon
        // stays.
        secondCall->table->free(secondCall);
        QCOMPARE(f.tray.current, uint64_t(3));
        thirdCall->table->free(thirdCall);
        QCOMPARE(f.tray.removed, (std::vector<uint64_t>{1, 3}));
        // Each call still gives its own control back, whether or not its balloon was the one on
        // show.
        QCOMPARE(second.releases + third.releases, 2);
    }

    // Follows one list subscription from its first value, through a change of endpoints and the
    // end of the call, to its own free.
    void deviceListArrivesBeforeSubscribeReturns()
    {
        CallKitFixture f;
        FakeControl control{{&controlTable}};
        MessagingCallKit_Connection* connection = f.report(control, "Alice");
        FakeListListener listener{{&listListenerTable}, {}, 0};
        MessagingCallKit_Subscription* subscription = connection->table->subscribe_device_list(connection, &listener);
        QVERIFY(subscription != nullptr);
        // The first pair shares a container and has form factor 1, hence kind 3. The second pairs
        // a laptop microphone with a USB headset, which is split, hence kind 5.
        QCOMPARE(listener.updates, (std::vector<std::vector<std::string>>{
                                       {"mic|spk/Speakers + Laptop microphone/3", "mic|usb/Headset + Laptop microphone/5"}}));

        // The machine changes: the update comes; with no speakers it is empty.
        f.endpoints->set({{"mic", "Laptop microphone", 10, u"{LAPTOP}"}}, {});
        f.endpoints->fire_endpoints_changed();
        QCOMPARE(listener.updates.size(), size_t(2));
        // One microphone and no speakers make no pairs. Being empty also proves that the array was
        // null, since updateList would have added its marker otherwise.
        QVERIFY(listener.updates[1].empty());

        // The subscription outlives the call; its free ends the updates and
        // releases the listener once.
        connection->table->free(connection);
        f.endpoints->fire_endpoints_changed();
        // The third update arrived after the connection was freed, so the subscription can't
        // depend on the connection's memory.
        QCOMPARE(listener.updates.size(), size_t(3));
        QCOMPARE(listener.releases, 0);
        subscription->table->free(subscription);
        // The subscription holds the listener until its own free, so the listener has to live at
        // least that long.
        QCOMPARE(listener.releases, 1);
        f.endpoints->fire_endpoints_changed();
        // The change fired after the free reached nobody, so the count stays at 3.
        QCOMPARE(listener.updates.size(), size_t(3));
    }

    void headsetKindsAndTexts()
    {
        // A USB headset's microphone with its own headphones is a headset;
        // the laptop microphone with the headset's headphones is combined.
        CallKitFixture f;
        f.endpoints->set({{"usbmic", "Headset microphone", 10, u"{USB}"}, {"mic", "Laptop microphone", 10, u"{LAPTOP}"}},
                         {{"usb", "Headset", 3, u"{USB}"}});
        FakeControl control{{&controlTable}};
        MessagingCallKit_Connection* connection = f.report(control, "Alice");
        FakeListListener listener{{&listListenerTable}, {}, 0};
        MessagingCallKit_Subscription* subscription = connection->table->subscribe_device_list(connection, &listener);
        // Both devices use the same headphones, form factor 3. Only the microphone's container
        // differs: {USB} matches and gives kind 0, {LAPTOP} doesn't and gives 5.
        QCOMPARE(listener.updates.at(0), (std::vector<std::string>{"usbmic|usb/Headset + Headset microphone/0",
                                                                   "mic|usb/Headset + Laptop microphone/5"}));
        // The texts are the device's own, stable across calls.
        MessagingCallKit_AudioDevice* device = CallKit::make_audio_device(DuplexDevice::of(
            AudioEndpoint{"in", "Mic", 10, {}}, AudioEndpoint{"out", "", 1, {}}));
        // Kept across the later calls: the text belongs to the device and is valid only until the
        // device is freed.
        const char* id = device->table->id(device);
        QCOMPARE(std::string(id), std::string("in|out"));
        QCOMPARE(std::string(device->table->name(device)), std::string("Output + Mic"));
        QCOMPARE(std::string(device->table->id(device)), std::string("in|out"));
        device->table->free(device);
        subscription->table->free(subscription);
        connection->table->free(connection);
    }

    // Selecting a device pins its two ids in the router, and the router then tells both
    // subscribers, also when the choice hasn't changed.
    void selectingNotifiesEveryTime()
    {
        CallKitFixture f;
        FakeControl control{{&controlTable}};
        MessagingCallKit_Connection* connection = f.report(control, "Alice");
        FakeSelectedListener first{{&selectedListenerTable}, {}, 0};
        FakeSelectedListener second{{&selectedListenerTable}, {}, 0};
        MessagingCallKit_Subscription* firstSubscription =
            connection->table->subscribe_selected_audio_device(connection, &first);
        // The communications defaults, before the subscribe returned.
        QCOMPARE(first.updates, (std::vector<std::string>{"mic|spk/Speakers + Laptop microphone/3"}));
        // The second subscriber gets a first value of its own, which is why it also ends up with
        // three updates below.
        MessagingCallKit_Subscription* secondSubscription =
            connection->table->subscribe_selected_audio_device(connection, &second);

        // Made by the test rather than taken from a list update, so a selection doesn't need a
        // device object that was delivered earlier.
        MessagingCallKit_AudioDevice* headset = CallKit::make_audio_device(
            DuplexDevice::of(AudioEndpoint{"mic", "Laptop microphone", 10, u"{LAPTOP}"},
                             AudioEndpoint{"usb", "Headset", 3, u"{USB}"}));
        QVERIFY(connection->table->select_audio_device(connection, headset));
        QVERIFY(connection->table->select_audio_device(connection, headset));
        const std::string selected = "mic|usb/Headset + Laptop microphone/5";
        // One value from subscribing and one for each of the two selections, equal or not.
        QCOMPARE(first.updates, (std::vector<std::string>{"mic|spk/Speakers + Laptop microphone/3", selected, selected}));
        QCOMPARE(second.updates.size(), size_t(3));
        // The device id "mic|usb" has become separate capture and render routes, which the streams
        // use when they open.
        QCOMPARE(f.router.capture_route_id(), std::string("mic"));
        QCOMPARE(f.router.render_route_id(), std::string("usb"));
        // The device stays the caller's.
        QCOMPARE(std::string(headset->table->id(headset)), std::string("mic|usb"));
        // Selecting didn't take ownership, so the caller can still read the device and must free
        // it.
        headset->table->free(headset);
        // A missing device selects nothing.
        QVERIFY(!connection->table->select_audio_device(connection, nullptr));
        // The refused selection returned false and sent no update, so the count is still 3.
        QCOMPARE(first.updates.size(), size_t(3));

        firstSubscription->table->free(firstSubscription);
        secondSubscription->table->free(secondSubscription);
        QCOMPARE(first.releases, 1);
        QCOMPARE(second.releases, 1);
        connection->table->free(connection);
    }

    // Passes null to each free that takes an object and to both subscribes. None of it may disturb
    // the live connection, which is used and freed normally afterwards.
    void nullObjectsAreNothing()
    {
        CallKitFixture f;
        FakeControl control{{&controlTable}};
        MessagingCallKit_Connection* connection = f.report(control, "Alice");
        const MessagingCallKit_ConnectionTable* table = connection->table;
        table->free(nullptr);
        // Without a listener there is no subscription: the result is null, so the caller has
        // nothing to free.
        QVERIFY(table->subscribe_device_list(connection, nullptr) == nullptr);
        QVERIFY(table->subscribe_selected_audio_device(connection, nullptr) == nullptr);
        // A default-made device has to go through making and freeing like one built from
        // endpoints.
        MessagingCallKit_AudioDevice* device = CallKit::make_audio_device(DuplexDevice());
        device->table->free(nullptr);
        device->table->free(device);
        FakeSelectedListener listener{{&selectedListenerTable}, {}, 0};
        MessagingCallKit_Subscription* subscription = table->subscribe_selected_audio_device(connection, &listener);
        subscription->table->free(nullptr);
        subscription->table->free(subscription);
        // Only the free of the real subscription released the listener; the null one before it
        // released nothing.
        QCOMPARE(listener.releases, 1);
        table->free(connection);
        QCOMPARE(control.releases, 1);
        // The call was still ringing, so its single balloon went with the connection.
        QCOMPARE(f.tray.removed.size(), size_t(1));
    }
};

MERVANTA_TEST_GUILESS_MAIN(CallKitTest)
#include "tst_call_kit.moc"
