// The audio endpoint router over fake endpoints: how captures and renders
// pair into devices, their ids, names and split flags; the selection (pinned
// or the communications defaults); subscribers that get the current value
// before their id comes back; the streams told to reopen when the route
// changes, and never again once removed.

#include "plugin/audio/audio_router.h"
#include "plugin/audio/fake_audio_endpoints.h"
#include "plugin/entry/log_line.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using messaging::AudioEndpoint;
using messaging::DuplexDevice;
using messaging::EndpointDirection;
using messaging::EndpointRole;
using messaging::FakeAudioEndpoints;
using messaging::AudioRouter;

namespace audio_router_test {

// Callers that leave out the last two arguments get form factor 10, which the router also reports
// for a missing output, and an empty container. Empty containers never count as a match, so pairs
// built from these defaults are split.
AudioEndpoint makeEndpoint(std::string id, std::string name, uint32_t formFactor = 10, std::u16string container = {})
{
    return {std::move(id), std::move(name), formFactor, std::move(container)};
}

// Keeps the order of the list, so comparing the result checks the order of the devices as well as
// which ones are there.
std::vector<std::string> idsOf(const std::vector<DuplexDevice>& devices)
{
    std::vector<std::string> ids;
    for (const DuplexDevice& device : devices)
        ids.push_back(device.id);
    return ids;
}

// A communications stream: counts how often it was told to reopen.
class CountingListener : public messaging::RouteListener {
public:
    // Does nothing but count, so a listener registered twice shows two calls for one change of
    // route.
    void route_changed() override { ++calls; }
    std::atomic<int> calls{0};
};

std::mutex s_logMutex;
// Each line is stored as recordLog builds it. init() empties the list before each test function,
// so a test compares only its own lines.
std::vector<std::string> s_log;

// Joins level and text, so level 0 with the text "x" is stored as "0 x" and one comparison checks
// both. The text is copied, so the caller's pointer need not outlive the call.
void recordLog(int32_t level, const char* text)
{
    std::lock_guard lock(s_logMutex);
    s_log.push_back(std::to_string(level) + " " + text);
}

// A router over fake endpoints, with the control the test changes them by.
struct RouterFixture {
    // Shared with the fake that the router owns, so a test can still read the counters after the
    // router has been destroyed. It has to be declared before the router, whose initializer uses
    // it.
    std::shared_ptr<FakeAudioEndpoints::Control> endpoints = std::make_shared<FakeAudioEndpoints::Control>();
    // Held by pointer so that a test can end the router early with reset() and look at what it did
    // to the endpoints.
    std::unique_ptr<AudioRouter> router =
        std::make_unique<AudioRouter>(std::make_unique<FakeAudioEndpoints>(endpoints));

    // Two microphones, three speaker endpoints; the first of each is the
    // communications default.
    void twoByThree()
    {
        // The form factors 1, 3 and 10 differ so that a test can tell which speaker a device took
        // its own from. Both microphones have the default 10.
        endpoints->set({makeEndpoint("mic1", "Laptop microphone"), makeEndpoint("mic2", "USB microphone")},
                       {makeEndpoint("spk1", "Speakers", 1), makeEndpoint("spk2", "Headphones", 3),
                        makeEndpoint("spk3", "Monitor", 10)});
        // Only the communications role gets defaults. While nothing is pinned, the selection is
        // therefore "mic1|spk1".
        endpoints->set_default(EndpointDirection::capture, EndpointRole::communications, "mic1");
        endpoints->set_default(EndpointDirection::render, EndpointRole::communications, "spk1");
    }
};

} // namespace audio_router_test

using namespace audio_router_test;

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. A slot
// ending in _data is no test itself: it supplies the rows for the slot of the same name, which
// then runs once per row.
class AudioRouterTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        s_log.clear();
        lynthorn::LogLine::setSink(&recordLog);
    }

    // The sink is global to the process, so it is taken out again after each test, including one
    // that failed.
    void cleanup() { lynthorn::LogLine::setSink(nullptr); }

    // With two captures, a device's index is render index * 2 + capture index. Index 3 is 1 * 2 +
    // 1: the second speaker with the second microphone.
    void pairsEveryCaptureWithEveryRenderRendersOuter()
    {
        RouterFixture f;
        f.twoByThree();
        const std::vector<DuplexDevice> devices = f.router->list_devices();
        // The id puts the capture first, then a bar, then the render, although the renders are the
        // outer order of the list.
        QCOMPARE(idsOf(devices), (std::vector<std::string>{"mic1|spk1", "mic2|spk1", "mic1|spk2", "mic2|spk2",
                                                          "mic1|spk3", "mic2|spk3"}));
        QCOMPARE(devices[3].input_id, std::string("mic2"));
        QCOMPARE(devices[3].output_id, std::string("spk2"));
        // The name runs the other way round from the id: output first, then input.
        QCOMPARE(devices[3].name, std::string("Headphones + USB microphone"));
        // The output's form factor.
        QCOMPARE(devices[0].form_factor, 1u);
        // Indexes 2 and 4 are the first pairs of spk2 and spk3. Both use mic1, whose form factor
        // is 10, so the 3 can only come from the output.
        QCOMPARE(devices[2].form_factor, 3u);
        QCOMPARE(devices[4].form_factor, 10u);
    }

    // The list is a product of both sides, so one empty side leaves nothing to pair. The selection
    // is always a value, built from whatever endpoints can be found.
    void noDevicesWithoutEitherSideButASelection()
    {
        RouterFixture f;
        f.endpoints->set({}, {makeEndpoint("spk1", "Speakers")});
        QVERIFY(f.router->list_devices().empty());
        f.endpoints->set({makeEndpoint("mic1", "Microphone")}, {});
        QVERIFY(f.router->list_devices().empty());
        // No endpoints at all: still a selection, with empty ids.
        f.endpoints->set({}, {});
        // No defaults were set and nothing is pinned, so both ids are empty and only the bar
        // between them is left.
        const DuplexDevice selection = f.router->current_selection();
        QCOMPARE(selection.id, std::string("|"));
        QCOMPARE(selection.name, std::string("Output + Input"));
        QCOMPARE(selection.form_factor, 10u);
        // Two unknown containers can't show that both ends are one piece of hardware, so the
        // device counts as split.
        QVERIFY(selection.split);
    }

    // A device is not split only when both containers are known and exactly equal. A missing name
    // is replaced on its own side, without touching the other name or the split flag.
    void namesAndSplit_data()
    {
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<QString>("inputContainer");
        QTest::addColumn<QString>("outputContainer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("split");
        QTest::newRow("one headset") << "Mic" << "Phones" << "{ABC}" << "{ABC}" << "Phones + Mic" << false;
        // The containers are compared character by character, so a difference in case alone makes
        // two devices.
        QTest::newRow("case differs") << "Mic" << "Phones" << "{ABC}" << "{abc}" << "Phones + Mic" << true;
        QTest::newRow("two devices") << "Mic" << "Phones" << "{ABC}" << "{DEF}" << "Phones + Mic" << true;
        // Two empty containers are equal as strings, yet must still give a split device. A plain
        // equality test would get this row wrong.
        QTest::newRow("both unknown") << "Mic" << "Phones" << "" << "" << "Phones + Mic" << true;
        QTest::newRow("input unknown") << "Mic" << "Phones" << "" << "{ABC}" << "Phones + Mic" << true;
        QTest::newRow("no output name") << "Mic" << "" << "{ABC}" << "{ABC}" << "Output + Mic" << false;
        QTest::newRow("no input name") << "" << "Phones" << "" << "" << "Phones + Input" << true;
        QTest::newRow("no names") << "" << "" << "" << "" << "Output + Input" << true;
    }

    // Calls DuplexDevice::of directly, since names and the split flag depend on the two endpoints
    // alone and need no router.
    void namesAndSplit()
    {
        QFETCH(QString, inputName);
        QFETCH(QString, outputName);
        QFETCH(QString, inputContainer);
        QFETCH(QString, outputContainer);
        QFETCH(QString, name);
        QFETCH(bool, split);
        const DuplexDevice device =
            DuplexDevice::of(makeEndpoint("in", inputName.toStdString(), 5, inputContainer.toStdU16String()),
                             makeEndpoint("out", outputName.toStdString(), 5, outputContainer.toStdU16String()));
        // The same id in each row shows that names and containers have no part in it.
        QCOMPARE(device.id, std::string("in|out"));
        QCOMPARE(QString::fromStdString(device.name), name);
        QCOMPARE(device.split, split);
    }

    // Follows both kinds of subscriber through their first value, a change of endpoints and
    // removal, and checks that they share one connection to the endpoints.
    void newSubscribersGetTheCurrentValueFirst()
    {
        RouterFixture f;
        f.twoByThree();
        // Nothing is reported before the first query opens the endpoints.
        QCOMPARE(f.endpoints->opens.load(), 0);
        std::vector<std::vector<std::string>> lists;
        // The callback runs inside this call, before listId is assigned, so a callback can't rely
        // on knowing its own id yet.
        const uint64_t listId = f.router->add_device_list_subscriber(
            [&lists](std::vector<DuplexDevice> devices) { lists.push_back(idsOf(devices)); });
        QCOMPARE(lists.size(), size_t(1));
        QCOMPARE(lists[0].size(), size_t(6));
        // Subscribing needed the current list, which opened the endpoints. The selection
        // subscriber below uses the same connection, so the count stays at 1 to the end.
        QCOMPARE(f.endpoints->opens.load(), 1);

        std::vector<std::optional<DuplexDevice>> selections;
        const uint64_t selectionId = f.router->add_selected_device_subscriber(
            [&selections](std::optional<DuplexDevice> device) { selections.push_back(device); });
        QCOMPARE(selections.size(), size_t(1));
        QVERIFY(selections[0].has_value());
        QCOMPARE(selections[0]->id, std::string("mic1|spk1"));
        // One sequence of ids for both kinds, from 1.
        QCOMPARE(listId, uint64_t(1));
        QCOMPARE(selectionId, uint64_t(2));

        // Endpoints that come or go: the list, then the selection.
        f.endpoints->set({makeEndpoint("mic1", "Laptop microphone")}, {makeEndpoint("spk1", "Speakers", 1)});
        // Each report makes one update per subscriber. The selection goes out again here although
        // it is still "mic1|spk1": updates aren't filtered for equal values.
        f.endpoints->fire_endpoints_changed();
        QCOMPARE(lists.size(), size_t(2));
        QCOMPARE(lists[1], (std::vector<std::string>{"mic1|spk1"}));
        QCOMPARE(selections.size(), size_t(2));

        // A removed subscriber hears nothing more; an unknown id is nothing;
        // ids are not reused.
        f.router->remove_device_list_subscriber(listId);
        // Removing the same id a second time has to be harmless.
        f.router->remove_device_list_subscriber(listId);
        f.router->remove_selected_device_subscriber(99);
        f.endpoints->fire_endpoints_changed();
        QCOMPARE(lists.size(), size_t(2));
        // The selection subscriber was not removed, so it gets its third value from the report
        // that the list subscriber no longer hears.
        QCOMPARE(selections.size(), size_t(3));
        QCOMPARE(f.router->add_device_list_subscriber([](std::vector<DuplexDevice>) {}), uint64_t(3));
        // The endpoints were opened once.
        QCOMPARE(f.endpoints->opens.load(), 1);
    }

    // The router must not hold a lock that its own queries take while it runs a callback. If it
    // did, the calls made inside this callback could hang.
    void aCallbackMayCallBackIn()
    {
        RouterFixture f;
        f.twoByThree();
        // Starts at -1 so that a callback that never ran can't pass for one that saw a list. With
        // two microphones and three speakers the callback sees 6.
        int inner = -1;
        f.router->add_selected_device_subscriber([&](std::optional<DuplexDevice>) {
            inner = int(f.router->list_devices().size());
            f.router->capture_route_id();
        });
        QCOMPARE(inner, 6);
        // Reset so that the second check proves the callback ran again for the pin, not only on
        // subscribing.
        inner = -1;
        f.router->pin("mic2", "spk3");
        QCOMPARE(inner, 6);
    }

    // Streams and subscribers follow different rules: a default change reopens streams only while
    // nothing is pinned, but sends the selection either way.
    void communicationsDefaultsReopenStreamsUntilPinned()
    {
        RouterFixture f;
        f.twoByThree();
        CountingListener stream;
        f.router->add_listener(&stream);
        std::vector<std::string> selections;
        f.router->add_selected_device_subscriber(
            [&selections](std::optional<DuplexDevice> device) { selections.push_back(device->id); });
        // Drops the value delivered on subscribing, so the list holds only what later changes
        // send.
        selections.clear();

        // Either direction of the communications role.
        f.endpoints->fire_default_changed(EndpointDirection::render, EndpointRole::communications, "spk2");
        // Firing also moves the fake's default, so the selection now reads spk2 for the output
        // while the input stays mic1.
        QCOMPARE(stream.calls.load(), 1);
        QCOMPARE(selections, (std::vector<std::string>{"mic1|spk2"}));
        f.endpoints->fire_default_changed(EndpointDirection::capture, EndpointRole::communications, "mic2");
        QCOMPARE(stream.calls.load(), 2);
        QCOMPARE(selections.back(), std::string("mic2|spk2"));

        // Other roles: nothing at all.
        for (EndpointRole role : {EndpointRole::console, EndpointRole::multimedia}) {
            // Two roles in two directions make four reports, and neither count below moves.
            for (EndpointDirection direction : {EndpointDirection::capture, EndpointDirection::render})
                f.endpoints->fire_default_changed(direction, role, "spk3");
        }
        QCOMPARE(stream.calls.load(), 2);
        QCOMPARE(selections.size(), size_t(2));

        // Pinning tells the streams and the subscribers, every time.
        QCOMPARE(f.router->capture_route_id(), std::string());
        f.router->pin("mic1", "spk3");
        // Pinning the same pair again is not skipped: the stream count goes from 2 to 3 to 4, and
        // the same id is sent twice.
        f.router->pin("mic1", "spk3");
        QCOMPARE(stream.calls.load(), 4);
        QCOMPARE(selections, (std::vector<std::string>{"mic1|spk2", "mic2|spk2", "mic1|spk3", "mic1|spk3"}));
        // The route ids are empty until a pin, even though the selection already names the
        // defaults. They hold only what was pinned.
        QCOMPARE(f.router->capture_route_id(), std::string("mic1"));
        QCOMPARE(f.router->render_route_id(), std::string("spk3"));

        // Pinned: a default change reopens nothing, yet the (pinned)
        // selection still goes out.
        f.endpoints->fire_default_changed(EndpointDirection::render, EndpointRole::communications, "spk1");
        // The count is still the 4 reached by the two pins, so a pinned stream isn't reopened for
        // a default it doesn't use.
        QCOMPARE(stream.calls.load(), 4);
        QCOMPARE(selections.size(), size_t(5));
        QCOMPARE(selections.back(), std::string("mic1|spk3"));
        // A pin stores ids only. The name is looked up among the present endpoints: spk3 is
        // "Monitor" and mic1 is "Laptop microphone".
        QCOMPARE(f.router->current_selection().name, std::string("Monitor + Laptop microphone"));
    }

    // A pin is kept when its endpoints disappear: the selection doesn't move to the defaults mic1
    // and spk1, but loses its names and form factor.
    void aPinnedEndpointThatWentKeepsItsId()
    {
        RouterFixture f;
        f.twoByThree();
        f.router->pin("mic2", "spk2");
        f.endpoints->set({makeEndpoint("mic1", "Laptop microphone")}, {makeEndpoint("spk1", "Speakers", 1)});
        const DuplexDevice selection = f.router->current_selection();
        QCOMPARE(selection.id, std::string("mic2|spk2"));
        QCOMPARE(selection.name, std::string("Output + Input"));
        // This is the value for a missing output; spk2 itself had 3.
        QCOMPARE(selection.form_factor, 10u);
    }

    // Listeners form a plain list: adding doesn't look for duplicates, and removing takes out each
    // entry for that pointer.
    void listenersAreToldUntilRemoved()
    {
        RouterFixture f;
        f.twoByThree();
        CountingListener first;
        CountingListener second;
        f.router->add_listener(&first);
        f.router->add_listener(&second);
        f.router->add_listener(&first);
        // The result isn't needed. The query opens the endpoints, without which the fired changes
        // below would not reach the router.
        f.router->list_devices();
        f.endpoints->fire_default_changed(EndpointDirection::render, EndpointRole::communications, "spk2");
        // Listed twice, told twice.
        QCOMPARE(first.calls.load(), 2);
        QCOMPARE(second.calls.load(), 1);
        // Every entry goes.
        f.router->remove_listener(&first);
        f.endpoints->fire_default_changed(EndpointDirection::render, EndpointRole::communications, "spk3");
        // One removal took out both entries, so first stays at 2 while second goes from 1 to 2.
        QCOMPARE(first.calls.load(), 2);
        QCOMPARE(second.calls.load(), 2);
    }

    void noCallbackAfterRemoveListenerReturns()
    {
        // A notification thread keeps changing the default while streams come
        // and go: once remove_listener has returned, the stream is never
        // told again (it may be destroyed at once).
        RouterFixture f;
        f.twoByThree();
        // Opens the endpoints before the thread starts, so that its reports reach the router.
        f.router->list_devices();
        std::atomic<bool> stop{false};
        // The lambda uses the fixture and the stop flag by reference, so the thread has to be
        // joined before they go out of scope.
        std::thread notifications([&] {
            while (!stop) {
                f.endpoints->fire_default_changed(EndpointDirection::render, EndpointRole::communications, "spk2");
            }
        });
        struct GuardedListener : messaging::RouteListener {
            // Set only after remove_listener has returned, so a call that finds it true came too
            // late.
            std::atomic<bool> removed{false};
            std::atomic<int> late{0};
            std::atomic<int> calls{0};
            void route_changed() override
            {
                ++calls;
                if (removed)
                    ++late;
            }
        };
        int told = 0;
        for (int round = 0; round < 200; ++round) {
            // A new listener each round, destroyed at the end of the round. A late call could then
            // touch freed memory, which is why removal has to wait for a call in progress.
            auto listener = std::make_unique<GuardedListener>();
            f.router->add_listener(listener.get());
            // Every twentieth round (0, 20, up to 180) waits until the listener has been told at
            // least once. The other rounds remove it straight away, so removal meets the
            // notifications at varying moments.
            while (round % 20 == 0 && listener->calls == 0)
                std::this_thread::yield();
            f.router->remove_listener(listener.get());
            listener->removed = true;
            // Gives the notification thread a chance to make a late call before the check.
            std::this_thread::yield();
            QCOMPARE(listener->late.load(), 0);
            told += listener->calls;
        }
        stop = true;
        notifications.join();
        // Ten rounds waited for a call, so the total is at least 10. Without this check the test
        // would also pass if nothing were ever reported.
        QVERIFY(told > 0);
    }

    // A failed open isn't remembered: each query that finds the endpoints closed tries again and
    // logs again, and still returns a usable empty result.
    void failedConnectionLogsAndTriesAgain()
    {
        RouterFixture f;
        f.twoByThree();
        f.endpoints->fail_open = true;
        QVERIFY(f.router->list_devices().empty());
        const DuplexDevice selection = f.router->current_selection();
        QCOMPARE(selection.id, std::string("|"));
        // Two queries failed, so there are two equal lines. The leading 0 is the log level.
        QCOMPARE(s_log, (std::vector<std::string>{"0 AudioRouter: failed to reach the fake endpoints",
                                                  "0 AudioRouter: failed to reach the fake endpoints"}));
        // Nothing reports while closed.
        QCOMPARE(f.endpoints->opens.load(), 0);
        f.endpoints->fail_open = false;
        QCOMPARE(f.router->list_devices().size(), size_t(6));
        // Two failed attempts and one that worked; opens counts only the last.
        QCOMPARE(f.endpoints->open_attempts.load(), 3);
        QCOMPARE(f.endpoints->opens.load(), 1);
        // The router's end stops the reports.
        f.router.reset();
        QCOMPARE(f.endpoints->closes.load(), 1);
        // The fake must not keep a pointer to the destroyed router's event handler. It can be
        // checked here because the fixture still holds the control.
        QVERIFY(f.endpoints->events == nullptr);
    }
};

// The .moc include has to come after the class: for a Q_OBJECT class declared in a .cpp file, moc
// writes the meta-object code there.
MERVANTA_TEST_GUILESS_MAIN(AudioRouterTest)
#include "tst_audio_router.moc"
