#pragma once

// The PulseAudio endpoints, loaded when the router first opens them. The
// sound server's client library and everything it pulls in (D-Bus, sndfile,
// the server's common code) stay out of the process until a call or the
// device list needs them: the program starts, and most sessions run, without
// them. The endpoints live in the module liblynthorn_pulse.so beside the
// library this code is in (the plug-in, or a test program); when it cannot
// be loaded, opening fails with the loader's reason and the router reports
// it like any other failure to reach the sound server.

#include "api/windows/audio_endpoint_backend.h"

#include <memory>
#include <string>

namespace messaging {

class PulseAudioLoader final : public EndpointBackend {
public:
    // The module's path; empty: the module beside this library.
    explicit PulseAudioLoader(std::string module = {});
    ~PulseAudioLoader() override;

    void prepare_thread(Query query) override;
    bool open(EndpointEvents* events) override;
    std::string open_failure() const override;
    void close() override;
    std::vector<AudioEndpoint> active_endpoints(EndpointDirection direction) override;
    AudioEndpoint default_endpoint(EndpointDirection direction, EndpointRole role) override;
    AudioEndpoint endpoint_by_id(const std::string& id) override;

    // The module beside the library that holds this code.
    static std::string default_module();

private:
    std::string m_module;
    std::string m_failure;
    // The module stays loaded for the life of the process once it was: the
    // endpoints' threads and callbacks run its code.
    void* m_handle = nullptr;
    std::unique_ptr<EndpointBackend> m_backend;
};

} // namespace messaging

// The module's one export: new PulseAudio endpoints, owned by the caller.
extern "C" messaging::EndpointBackend* lynthorn_pulse_endpoints_new();
