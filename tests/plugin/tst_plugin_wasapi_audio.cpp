// The audio endpoints and the call streams of Windows as a Windows program
// under Wine, whose audio goes to the private PulseAudio server the test's
// launcher starts (with_private_pulse.sh: one null sink, whose monitor is
// the default source). The endpoints are listed with their defaults, and a
// tone played through a render stream into the null sink is read back by a
// capture stream from its monitor.
#include "plugin/audio/audio_router.h"
#include "plugin/audio/wasapi_audio_endpoints.h"
#include "plugin/audio/wasapi_audio_stream.h"
#include "plugin/entry/log_line.h"
#include "tests/support/win32_check.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace messaging;

std::vector<std::string> loggedLines;
void recordLine(int32_t level, const char* text)
{
    std::printf("  log %d: %s\n", static_cast<int>(level), text);
    loggedLines.emplace_back(text);
}

struct NoEvents : EndpointEvents {
    void endpoints_changed() override {}
    void default_changed(EndpointDirection, EndpointRole, const std::string&) override {}
};

bool listed(const std::vector<AudioEndpoint>& endpoints, const std::string& id)
{
    for (const AudioEndpoint& endpoint : endpoints)
        if (endpoint.id == id)
            return true;
    return false;
}

void endpointsAreListed()
{
    std::unique_ptr<EndpointBackend> endpoints = make_wasapi_audio_endpoints();
    NoEvents events;
    endpoints->prepare_thread(EndpointBackend::Query::devices);
    WIN32_CHECK(endpoints->open(&events));
    for (const EndpointDirection direction : {EndpointDirection::render, EndpointDirection::capture}) {
        const std::vector<AudioEndpoint> active = endpoints->active_endpoints(direction);
        WIN32_CHECK(!active.empty());
        for (const AudioEndpoint& endpoint : active) {
            std::printf("  %s endpoint: %s\n", direction == EndpointDirection::render ? "render" : "capture",
                        endpoint.name.c_str());
            WIN32_CHECK(!endpoint.id.empty());
            WIN32_CHECK(!endpoint.name.empty());
            // Read by its id, an endpoint is the one listed.
            WIN32_CHECK(endpoints->endpoint_by_id(endpoint.id) == endpoint);
        }
        const AudioEndpoint chosen = endpoints->default_endpoint(direction, EndpointRole::communications);
        WIN32_CHECK(listed(active, chosen.id));
    }
    endpoints->close();
}

// The router over them: every output paired with every input, and the
// communications defaults as the selection while nothing is pinned.
void routerPairsTheEndpoints()
{
    std::unique_ptr<EndpointBackend> direct = make_wasapi_audio_endpoints();
    NoEvents events;
    direct->prepare_thread(EndpointBackend::Query::devices);
    WIN32_CHECK(direct->open(&events));
    const size_t outputs = direct->active_endpoints(EndpointDirection::render).size();
    const size_t inputs = direct->active_endpoints(EndpointDirection::capture).size();
    const std::string input = direct->default_endpoint(EndpointDirection::capture, EndpointRole::communications).id;
    const std::string output = direct->default_endpoint(EndpointDirection::render, EndpointRole::communications).id;
    direct->close();

    AudioRouter router(make_wasapi_audio_endpoints());
    const std::vector<DuplexDevice> devices = router.list_devices();
    WIN32_CHECK_EQUAL(devices.size(), outputs * inputs);
    for (const DuplexDevice& device : devices)
        WIN32_CHECK_EQUAL(device.id, device.input_id + "|" + device.output_id);
    const DuplexDevice selected = router.current_selection();
    WIN32_CHECK_EQUAL(selected.input_id, input);
    WIN32_CHECK_EQUAL(selected.output_id, output);
}

// A 1 kHz tone at 48000 Hz: 48 samples a period.
constexpr double kTone = 1000.0;
constexpr int16_t kAmplitude = 8000;

struct RenderPort : StreamPort {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE playing = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    uint64_t position = 0;
    ~RenderPort() override
    {
        CloseHandle(stop);
        CloseHandle(playing);
    }
    bool streaming() const override { return WaitForSingleObject(stop, 0) != WAIT_OBJECT_0; }
    void pause(std::chrono::milliseconds duration) override
    {
        WaitForSingleObject(stop, static_cast<DWORD>(duration.count()));
    }
    void started() override { SetEvent(playing); }
    void captured(const int16_t*, uint32_t, bool) override {}
    void fill(int16_t* samples, uint32_t frames) override
    {
        for (uint32_t i = 0; i < frames; ++i, ++position)
            samples[i] = static_cast<int16_t>(kAmplitude * std::sin(2.0 * 3.14159265358979323846 * kTone * double(position) /
                                                                    double(stream_sample_rate)));
    }
};

// Gathers a tenth of a second of loud samples, then says stop.
struct CapturePort : StreamPort {
    RenderPort* render;
    std::vector<int16_t> loud;
    bool startedOnce = false;
    explicit CapturePort(RenderPort* renderPort) : render(renderPort) {}
    bool streaming() const override { return loud.size() < stream_sample_rate / 10; }
    void pause(std::chrono::milliseconds duration) override { Sleep(static_cast<DWORD>(duration.count())); }
    void started() override { startedOnce = true; }
    void captured(const int16_t* samples, uint32_t frames, bool silent) override
    {
        if (silent || samples == nullptr)
            return;
        for (uint32_t i = 0; i < frames && streaming(); ++i) {
            // The tone's start (and the silence before it) is skipped: from
            // the first loud sample on, every sample counts.
            if (loud.empty() && std::abs(int(samples[i])) < kAmplitude / 2)
                continue;
            loud.push_back(samples[i]);
        }
    }
    void fill(int16_t*, uint32_t) override {}
};

struct RenderThread {
    std::shared_ptr<AudioStreamBackend> backend;
    RenderPort* port;
    bool failed = false;
    std::string failure;
    static DWORD WINAPI run(void* argument)
    {
        auto* self = static_cast<RenderThread*>(argument);
        const bool entered = self->backend->enter_thread();
        const std::optional<StreamFailure> failure =
            self->backend->run({StreamDirection::render, true, {}}, *self->port);
        if (failure) {
            self->failed = true;
            self->failure = failure->operation + ": " + failure->detail;
            SetEvent(self->port->playing);
        }
        self->backend->leave_thread(entered);
        return 0;
    }
};

void toneComesBackFromTheMonitor()
{
    std::shared_ptr<AudioStreamBackend> backend = make_wasapi_audio_stream();
    RenderPort renderPort;
    RenderThread render{backend, &renderPort, false, {}};
    HANDLE thread = CreateThread(nullptr, 0, &RenderThread::run, &render, 0, nullptr);
    WIN32_CHECK(thread != nullptr);
    if (thread == nullptr)
        return;
    WaitForSingleObject(renderPort.playing, INFINITE);

    CapturePort capturePort(&renderPort);
    const bool entered = backend->enter_thread();
    const std::optional<StreamFailure> captureFailure =
        render.failed ? std::nullopt : backend->run({StreamDirection::capture, true, {}}, capturePort);
    backend->leave_thread(entered);
    SetEvent(renderPort.stop);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    WIN32_CHECK(!render.failed);
    if (render.failed)
        std::printf("  render failed: %s\n", render.failure.c_str());
    WIN32_CHECK(!captureFailure);
    if (captureFailure)
        std::printf("  capture failed: %s: %s\n", captureFailure->operation.c_str(), captureFailure->detail.c_str());
    WIN32_CHECK(capturePort.startedOnce);
    // The tone it read: loud, and crossing zero twice a period (about 200
    // times in a tenth of a second of 1 kHz).
    int peak = 0;
    int crossings = 0;
    for (size_t i = 0; i < capturePort.loud.size(); ++i) {
        peak = std::max(peak, std::abs(int(capturePort.loud[i])));
        if (i > 0 && (capturePort.loud[i - 1] < 0) != (capturePort.loud[i] < 0))
            ++crossings;
    }
    std::printf("  peak %d, %d zero crossings in %zu samples\n", peak, crossings, capturePort.loud.size());
    WIN32_CHECK(peak > kAmplitude / 2);
    WIN32_CHECK(crossings > 180 && crossings < 220);
}

} // namespace

int main()
{
    lynthorn::LogLine::setSink(&recordLine);
    const int failures = win32_check::runCases({
        {"the endpoints are listed with their defaults", endpointsAreListed},
        {"the router pairs the endpoints and selects the defaults", routerPairsTheEndpoints},
        {"a tone played into the null sink comes back from its monitor", toneComesBackFromTheMonitor},
    });
    return failures;
}
