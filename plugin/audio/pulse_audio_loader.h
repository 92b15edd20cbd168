#pragma once

// The PulseAudio endpoints and call audio's streams, loaded when they are
// first used. The sound server's client library and everything it pulls in
// (D-Bus, sndfile, the server's common code) stay out of the process until a
// call or the device list needs them: the program starts, and most sessions
// run, without them. Both live in the module liblynthorn_pulse.so beside the
// library this code is in (the plug-in, or a test program), loaded once for
// the process; when it cannot be loaded, opening the endpoints or running a
// stream fails with the loader's reason, reported like any other failure to
// reach the sound server.

#include "plugin/audio/audio_endpoint_backend.h"
#include "plugin/audio/audio_stream_backend.h"

#include <memory>
#include <mutex>
#include <string>

namespace messaging {

// The module's path; empty: the module beside this library.
class PulseAudioLoader final : public EndpointBackend {
public:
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
    std::unique_ptr<EndpointBackend> m_backend;
};

// Call audio's streams over the module's; the first stream to run loads it
// (the stream threads may run at once).
class PulseStreamLoader final : public AudioStreamBackend {
public:
    explicit PulseStreamLoader(std::string module = {});

    std::string name() const override { return "PulseAudio"; }
    std::optional<StreamFailure> run(const StreamEndpoint& endpoint, StreamPort& port) override;

private:
    std::string m_module;
    std::mutex m_mutex;
    std::string m_failure;
    std::shared_ptr<AudioStreamBackend> m_backend;
};

} // namespace messaging

// The module's exports: new PulseAudio endpoints and a new PulseAudio stream
// backend, owned by the caller.
extern "C" messaging::EndpointBackend* lynthorn_pulse_endpoints_new();
extern "C" messaging::AudioStreamBackend* lynthorn_pulse_stream_new();
