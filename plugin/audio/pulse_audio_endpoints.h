#pragma once

// The endpoints of the PulseAudio sound server (or a server that speaks its
// protocol): sinks are render endpoints, sources that are no sink's monitor
// capture endpoints; an endpoint's id is its server name, its name the
// description. The device's form factor property becomes the Windows number
// (speaker 1, headphone 3, headset 5, handset 6, else 10) and its bus path
// the container id. The server's default sink and source are the defaults of
// every role. The server's subscription events are the reports: sinks and
// sources that come or go, and a changed default. The server is the one the
// library finds (PULSE_SERVER, the user's runtime folder); none is started.

#include "plugin/audio/audio_endpoint_backend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct pa_context;
struct pa_threaded_mainloop;

namespace messaging {

class PulseAudioEndpoints : public EndpointBackend {
public:
    PulseAudioEndpoints() = default;
    ~PulseAudioEndpoints() override;

    bool open(EndpointEvents* events) override;
    std::string open_failure() const override { return m_failure; }
    void close() override;
    std::vector<AudioEndpoint> active_endpoints(EndpointDirection direction) override;
    AudioEndpoint default_endpoint(EndpointDirection direction, EndpointRole role) override;
    AudioEndpoint endpoint_by_id(const std::string& id) override;

    // The Windows number of a form factor property value.
    static uint32_t form_factor_of(const char* value);

private:
    enum class Event { endpoints, server };

    // The server's default sink and source names (empty when unknown).
    struct Defaults {
        std::string sink;
        std::string source;
    };

    void release();
    void post(Event event);
    void dispatch();
    Defaults read_defaults();
    // Under the main loop's lock: the endpoint of that name in a direction,
    // absent when the server has none.
    bool read_by_name(EndpointDirection direction, const std::string& name, AudioEndpoint& into);
    bool ready() const;

    // The main loop's callbacks.
    friend struct PulseCallbacks;

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    // Read by the main loop's and the dispatcher's threads.
    std::atomic<EndpointEvents*> m_events{nullptr};
    std::string m_failure;

    // The reports go through a thread of their own: the main loop's thread
    // may not wait for the server, and the router queries it from a report.
    std::thread m_dispatcher;
    std::mutex m_queue_mutex;
    std::condition_variable m_queue_changed;
    std::deque<Event> m_queue;
    bool m_stopping = false;
    // The dispatcher's view of the defaults, to tell which one changed.
    Defaults m_defaults;
};

} // namespace messaging
