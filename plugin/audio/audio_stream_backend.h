#pragma once

// Where the audio bridge's streams meet the system: one call of the backend
// opens an endpoint, streams 48000 Hz mono 16-bit samples between it and the
// stream until the stream says stop (closed, or its route changed), and
// releases the endpoint again. The bridge runs it on the stream's thread, over
// and over. The sound server on Linux (pulse_audio_stream), the system's
// audio clients on Windows (wasapi_audio_stream) and a fake for tests
// (fake_audio_stream). Qt-free: the Windows form compiles it with mingw-w64.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace messaging {

// The bridge's one format.
inline constexpr uint32_t stream_sample_rate = 48000;

enum class StreamDirection { capture, render };

// The endpoint one run opens.
struct StreamEndpoint {
    StreamDirection direction = StreamDirection::capture;
    // A communications stream: its role and category are those of calls.
    bool communications = false;
    // The endpoint's id; empty for the default endpoint of the direction
    // (of the communications role for captures and communications renders,
    // of the multimedia role for plain renders).
    std::string id;
};

// The stream a run serves, on the stream's thread.
class StreamPort {
public:
    virtual ~StreamPort() = default;

    // False once the run must end (the stream closes or reopens).
    virtual bool streaming() const = 0;
    // The poll period's sleep; ends early when streaming() turns false.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    // The endpoint is open and started.
    virtual void started() = 0;
    // One captured packet of `frames` samples, as the system gave it;
    // silent (`silent`, or a hole in the capture), empty or null packets are
    // dropped by the stream.
    virtual void captured(const int16_t* samples, uint32_t frames, bool silent) = 0;
    // Lets the stream's sink write `frames` samples to play; what it does
    // not write stays as it was.
    virtual void fill(int16_t* samples, uint32_t frames) = 0;
};

// Why a run failed: the name of the system operation that failed, and the
// line that says what the system answered.
struct StreamFailure {
    std::string operation;
    std::string detail;
};

class AudioStreamBackend {
public:
    virtual ~AudioStreamBackend() = default;

    // The name that starts the stream's failure line ("<name> stream error:
    // <operation>").
    virtual std::string name() const = 0;
    // Called once on each stream thread before its first run, and once when
    // the thread ends with what the first call gave.
    virtual bool enter_thread() { return false; }
    virtual void leave_thread(bool /*entered*/) {}
    // Opens the endpoint, streams while port.streaming() and releases the
    // endpoint: no value when it ended because the stream said stop, else
    // the failure (logged by the caller).
    virtual std::optional<StreamFailure> run(const StreamEndpoint& endpoint, StreamPort& port) = 0;
};

} // namespace messaging
