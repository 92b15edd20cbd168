// What the audio endpoint router costs the threads that ask it: 4 capture
// and 6 render endpoints (24 devices), like a machine with a headset, a
// webcam, a dock and a monitor.
//
// 1. list_devices: the pairs read and built, as each device-list
//    subscriber's update computes them.
// 2. A device list delivered through the call kit: the list and one device
//    object per pair handed to the core library's listener (what a call's
//    device picker waits for after an endpoint comes or goes).
//
// Environment: AUDIO_ROUTER_BENCH_ROUNDS (default 5000). Prints p50 and p95.

#include "plugin/audio/audio_router.h"
#include "plugin/audio/fake_audio_endpoints.h"
#include "plugin/callkit/call_kit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[rank];
}

void report(const char* what, const std::vector<double>& milliseconds)
{
    std::printf("%-44s p50 %.4f ms  p95 %.4f ms  (%zu rounds)\n", what, percentile(milliseconds, 0.5),
                percentile(milliseconds, 0.95), milliseconds.size());
}

// The core library's listener: reads each device's id, name and kind, then
// frees it.
struct CountingListener : MessagingCallKit_DeviceListListener {
    std::size_t devices = 0;
};

void releaseListener(MessagingCallKit_DeviceListListener*) {}

void takeDevices(MessagingCallKit_DeviceListListener* self, MessagingCallKit_AudioDevice** devices, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) {
        MessagingCallKit_AudioDevice* device = devices[i];
        static_cast<CountingListener*>(self)->devices +=
            device->table->id(device)[0] != 0 && device->table->name(device)[0] != 0 ? 1 : 0;
        (void)device->table->kind(device);
        device->table->free(device);
    }
}

constexpr MessagingCallKit_DeviceListListenerTable listenerTable = {&releaseListener, &takeDevices};

void releaseControl(MessagingCallKit_Control*) {}
constexpr MessagingCallKit_ControlTable controlTable = {&releaseControl};

void keepConnection(void* context, MessagingCallKit_Connection* connection)
{
    *static_cast<MessagingCallKit_Connection**>(context) = connection;
}

} // namespace

int main()
{
    const int rounds = envInt("AUDIO_ROUTER_BENCH_ROUNDS", 5000);
    auto endpoints = std::make_shared<messaging::FakeAudioEndpoints::Control>();
    std::vector<messaging::AudioEndpoint> captures;
    std::vector<messaging::AudioEndpoint> renders;
    for (int i = 0; i < 4; ++i)
        captures.push_back({"{0.0.1.00000000}.{capture-" + std::to_string(i) + "}", "Microphone " + std::to_string(i),
                            10, u"{CONTAINER-" + std::u16string(1, char16_t(u'A' + i)) + u"}"});
    for (int i = 0; i < 6; ++i)
        renders.push_back({"{0.0.0.00000000}.{render-" + std::to_string(i) + "}", "Speakers " + std::to_string(i),
                           static_cast<uint32_t>(i % 2 == 0 ? 1 : 3),
                           u"{CONTAINER-" + std::u16string(1, char16_t(u'A' + i)) + u"}"});
    endpoints->set(captures, renders);
    messaging::AudioRouter router(std::make_unique<messaging::FakeAudioEndpoints>(endpoints));

    std::vector<double> listing;
    std::size_t listed = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        listed += router.list_devices().size();
        listing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (listed != std::size_t(rounds) * 24) {
        std::fprintf(stderr, "expected 24 devices a round\n");
        return 1;
    }
    report("list_devices, 4 x 6 endpoints", listing);

    // One call's connection and a device-list subscription through it.
    MessagingCallKit_Service* service = messaging::CallKit::make_service(router, {});
    MessagingCallKit_Control control{&controlTable};
    MessagingCallKit_CallInfo info{};
    MessagingCallKit_Connection* connection = nullptr;
    service->table->report_incoming_call(service, &control, info, &connection, &keepConnection, nullptr);
    CountingListener listener{{&listenerTable}};
    MessagingCallKit_Subscription* subscription = connection->table->subscribe_device_list(connection, &listener);
    std::vector<double> delivering;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        endpoints->fire_endpoints_changed();
        delivering.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    report("device list to the call kit's listener", delivering);
    subscription->table->free(subscription);
    connection->table->free(connection);
    messaging::CallKit::free_service(service);
    return listener.devices == std::size_t(rounds + 1) * 24 ? 0 : 1;
}
