#pragma once

// The audio bridge: the core library's microphone and speakers for calls.
// Each stream it opens runs on a thread of its own: it opens its endpoint
// through the backend, passes every captured packet that is not silent to
// its sink (or lets the sink fill what the endpoint will play), reopens after
// a failure within 200 ms and, in communications mode, whenever the router's
// route changes. Qt-free: the Windows form compiles it with mingw-w64.

#include "api/include/messaging_providers.h"
#include "plugin/audio/audio_router.h"
#include "plugin/audio/audio_stream_backend.h"
#include "plugin/audio/stream_thread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace messaging {

// How often a stream whose endpoint keeps failing says so: the first few
// failures of a run of failures in full (the system's line and the stream's
// line), then one line about every 10 s with the number of failures since
// the last line. A run of failures ends when the endpoint streamed through a
// whole interval or the stream reopened on its own (route change).
class StreamFailureLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int full_lines = 3;
    static constexpr std::chrono::seconds interval{10};

    enum class Say { both_lines, count_line, nothing };
    struct Verdict {
        Say say = Say::both_lines;
        // For a count line: the failures since the last line, this one
        // included.
        uint64_t failures = 0;
    };

    Verdict failed(Clock::time_point now);
    void recovered();

private:
    int m_in_a_row = 0;
    uint64_t m_unsaid = 0;
    Clock::time_point m_last_line{};
};

// One stream's state, shared by its handle and its thread; the router holds
// it as a listener while a communications stream is open.
class AudioStreamState final : public RouteListener, public StreamPort {
public:
    AudioStreamState(MessagingAudio_Sink* sink, StreamDirection direction, bool follows_route,
                     std::chrono::milliseconds failure_wait);
    // Releases the sink.
    ~AudioStreamState() override;
    AudioStreamState(const AudioStreamState&) = delete;
    AudioStreamState& operator=(const AudioStreamState&) = delete;

    StreamDirection direction() const { return m_direction; }
    bool follows_route() const { return m_follows_route; }
    bool running() const { return m_running.load(); }
    // Under the router's lock: only sets the flag (and wakes the thread).
    void route_changed() override;
    void stop();
    // Clears the changed flag; at every (re)open.
    void reopening();
    // The wait after a failure (the bridge's, 200 ms unless it was made with
    // another), ending early when the stream closes or the route changes.
    void wait_after_failure();
    // When the current run's endpoint started, if it did.
    std::optional<StreamFailureLog::Clock::time_point> started_at() const { return m_started_at; }

    bool streaming() const override;
    void pause(std::chrono::milliseconds duration) override;
    void started() override;
    void captured(const int16_t* samples, uint32_t frames, bool silent) override;
    void fill(int16_t* samples, uint32_t frames) override;

private:
    MessagingAudio_Sink* const m_sink;
    const StreamDirection m_direction;
    const bool m_follows_route;
    const std::chrono::milliseconds m_failure_wait;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_changed{false};
    StreamWake m_wake;
    // The stream thread's own.
    std::optional<StreamFailureLog::Clock::time_point> m_started_at;
};

// The bridge behind the `MessagingAudio_Bridge` registered with the core
// library. Communications streams follow `router`; every stream runs its
// endpoint through `backend`.
class AudioBridge {
public:
    static constexpr std::chrono::milliseconds default_failure_wait{200};

    // `failure_wait`: how long a stream waits after its endpoint failed
    // before it opens the endpoint again.
    AudioBridge(AudioRouter& router, std::shared_ptr<AudioStreamBackend> backend,
                std::chrono::milliseconds failure_wait = default_failure_wait);
    AudioBridge(const AudioBridge&) = delete;
    AudioBridge& operator=(const AudioBridge&) = delete;

    // The object to register: made once, never freed.
    MessagingAudio_Bridge* object() { return &m_block.object; }

    // The entries of the table. Null only when the stream could not be made
    // (its sink released already).
    MessagingAudio_Stream* open(StreamDirection direction, uint32_t mode, MessagingAudio_Sink* sink);
    static void close(MessagingAudio_Stream* stream);

private:
    struct Block {
        MessagingAudio_Bridge object;
        AudioBridge* bridge;
    };
    static MessagingAudio_Stream* open_capture(MessagingAudio_Bridge* self, uint32_t mode, MessagingAudio_Sink* sink);
    static MessagingAudio_Stream* open_render(MessagingAudio_Bridge* self, uint32_t mode, MessagingAudio_Sink* sink);

    AudioRouter& m_router;
    const std::shared_ptr<AudioStreamBackend> m_backend;
    const std::chrono::milliseconds m_failure_wait;
    Block m_block;
};

// This platform's backend: the sound server on Linux, the system's audio
// clients on Windows.
std::shared_ptr<AudioStreamBackend> make_platform_stream_backend();

} // namespace messaging
