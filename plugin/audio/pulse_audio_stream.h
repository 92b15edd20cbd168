#pragma once

// The bridge's streams over the PulseAudio sound server (or a server that
// speaks its protocol): each run connects on the stream's own thread with a
// main loop of its own, opens one `pa_stream` of 48000 Hz mono 16-bit samples
// with about 30 ms of buffer and polls it every 10 ms. Communications streams
// carry the role "phone" and open the router's pinned sink or source by its
// server name; everything else opens the server's defaults. A hole in the
// capture counts as a silent packet; a render first writes one buffer of
// silence. Failure lines name the library's operation and its error text.
// The server is the one the library finds (PULSE_SERVER, the user's runtime
// folder); none is started.

#include "plugin/audio/audio_stream_backend.h"

namespace messaging {

class PulseAudioStream : public AudioStreamBackend {
public:
    // The buffer asked for: 30 ms.
    static constexpr uint32_t buffer_frames = 1440;

    std::string name() const override { return "PulseAudio"; }
    std::optional<StreamFailure> run(const StreamEndpoint& endpoint, StreamPort& port) override;
};

} // namespace messaging
