#pragma once

// Endpoints that a test sets: lists per direction, defaults per direction and
// role, and the system's reports fired on demand from the caller's thread.
// Counts what the router asked, so a test can see when it connects.

#include "plugin/audio/audio_endpoint_backend.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace messaging {

class FakeAudioEndpoints : public EndpointBackend {
public:
    // What a test keeps to change the endpoints after the router took the
    // backend over.
    struct Control {
        std::mutex mutex;
        std::vector<AudioEndpoint> captures;
        std::vector<AudioEndpoint> renders;
        std::map<std::pair<EndpointDirection, EndpointRole>, std::string> defaults;
        bool fail_open = false;
        EndpointEvents* events = nullptr;
        std::atomic<int> opens{0};
        std::atomic<int> open_attempts{0};
        std::atomic<int> closes{0};

        void set(std::vector<AudioEndpoint> capture, std::vector<AudioEndpoint> render);
        void set_default(EndpointDirection direction, EndpointRole role, std::string id);
        // The system's reports, as its notification thread makes them (on
        // the calling thread here). Nothing happens before the router opened
        // the backend.
        void fire_endpoints_changed();
        void fire_default_changed(EndpointDirection direction, EndpointRole role, const std::string& id);
    };

    explicit FakeAudioEndpoints(std::shared_ptr<Control> control) : m_control(std::move(control)) {}

    bool open(EndpointEvents* events) override;
    std::string open_failure() const override { return "failed to reach the fake endpoints"; }
    void close() override;
    std::vector<AudioEndpoint> active_endpoints(EndpointDirection direction) override;
    AudioEndpoint default_endpoint(EndpointDirection direction, EndpointRole role) override;
    AudioEndpoint endpoint_by_id(const std::string& id) override;

private:
    std::shared_ptr<Control> m_control;
};

} // namespace messaging
