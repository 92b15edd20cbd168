/*
 * Connects the core library's audio streams to a backend. Opening a stream creates a state, which
 * takes over the sink, and a thread that runs the backend over and over: a run that returns
 * without failure is reopened at once, a failed one is logged sparingly and retried after a wait.
 * Route changes and closing just set flags and wake the thread. Handle and thread share the state,
 * and the sink is released when the last reference goes. The router is held by plain pointer and
 * must outlive the streams.
 */
#include "plugin/audio/audio_bridge.h"

#include "plugin/entry/log_line.h"

#include <utility>

using lynthorn::LogLine;

namespace messaging {

namespace audio_bridge_detail {

// The stream object handed to the core library: the table, then the handle.
struct StreamBlock : MessagingAudio_Stream {
    // Not owned; close needs it to take the listener off again.
    AudioRouter* router = nullptr;
    // Shared with the thread, so the sink stays valid while either side can still use it.
    std::shared_ptr<AudioStreamState> state;
    NativeThread thread;
};

// Capture and render streams have a table each; both close the same way.
const MessagingAudio_StreamTable capture_table = {&AudioBridge::close};
const MessagingAudio_StreamTable render_table = {&AudioBridge::close};

// What the stream's thread owns.
struct ThreadStart {
    std::shared_ptr<AudioStreamState> state;
    std::shared_ptr<AudioStreamBackend> backend;
    AudioRouter* router = nullptr;
};

// Writes as much about a failure as the verdict allows, so an endpoint that keeps failing does not
// flood the log.
void log_failure(StreamFailureLog& failures, const AudioStreamState& state, const AudioStreamBackend& backend,
                 const StreamFailure& failure)
{
    const auto now = StreamFailureLog::Clock::now();
    // An endpoint that streamed through a whole interval before it failed
    // starts a new run of failures.
    if (const auto started = state.started_at(); started && now - *started >= StreamFailureLog::interval)
        failures.recovered();
    const StreamFailureLog::Verdict verdict = failures.failed(now);
    switch (verdict.say) {
    case StreamFailureLog::Say::both_lines:
        LogLine(LogLine::failure) << failure.detail;
        LogLine(LogLine::failure) << backend.name() << " stream error: " << failure.operation;
        break;
    case StreamFailureLog::Say::count_line:
        LogLine(LogLine::failure) << backend.name() << " stream error: " << failure.operation << " (failed "
                                  << verdict.failures << " times since the last line; last: " << failure.detail
                                  << ")";
        break;
    case StreamFailureLog::Say::nothing:
        break;
    }
}

void run_stream(void* argument)
{
    // Takes over the block that open allocated, so the thread's references end with this function.
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    AudioStreamState& state = *start->state;
    AudioStreamBackend& backend = *start->backend;
    const bool entered = backend.enter_thread();
    StreamFailureLog failures;
    while (state.running()) {
        // Cleared before the route is read: a change that arrives during or after the read sets
        // the flag again and is not lost.
        state.reopening();
        StreamEndpoint endpoint;
        endpoint.direction = state.direction();
        endpoint.communications = state.follows_route();
        // Other streams leave the identifier at its default.
        if (state.follows_route())
            endpoint.id = state.direction() == StreamDirection::capture ? start->router->capture_route_id()
                                                                        : start->router->render_route_id();
        const std::optional<StreamFailure> failure = backend.run(endpoint, state);
        if (!failure) {
            // Closed, or reopening on a new route at once.
            failures.recovered();
            continue;
        }
        log_failure(failures, state, backend, *failure);
        state.wait_after_failure();
    }
    backend.leave_thread(entered);
    // The thread's reference goes here; when the stream was closed from its
    // own sink, this is the last one and the sink is released now.
}

} // namespace audio_bridge_detail

using namespace audio_bridge_detail;

// Picks what to log for one failure. The first full_lines failures in a row are written in full;
// after that, at most one counting line appears per interval. If five more failures fall within
// the interval and a sixth comes after it, the five say nothing and the sixth gives count_line
// with 6.
StreamFailureLog::Verdict StreamFailureLog::failed(Clock::time_point now)
{
    ++m_unsaid;
    if (m_in_a_row < full_lines) {
        ++m_in_a_row;
        m_unsaid = 0;
        m_last_line = now;
        return {Say::both_lines, 0};
    }
    if (now - m_last_line >= interval) {
        const uint64_t failures = m_unsaid;
        m_unsaid = 0;
        m_last_line = now;
        return {Say::count_line, failures};
    }
    return {Say::nothing, 0};
}

// The last line's time may stay, as the next failure is written in full and sets it anew.
void StreamFailureLog::recovered()
{
    m_in_a_row = 0;
    m_unsaid = 0;
}

AudioStreamState::AudioStreamState(MessagingAudio_Sink* sink, StreamDirection direction, bool follows_route,
                                   std::chrono::milliseconds failure_wait)
    : m_sink(sink), m_direction(direction), m_follows_route(follows_route), m_failure_wait(failure_wait)
{
}

// The state owns the sink and releases it here, on whichever thread drops the last reference.
AudioStreamState::~AudioStreamState()
{
    if (m_sink != nullptr && m_sink->table != nullptr && m_sink->table->release != nullptr)
        m_sink->table->release(m_sink);
}

void AudioStreamState::route_changed()
{
    // Set before the wake, so the sleeper's condition already sees the change.
    m_changed.store(true);
    m_wake.wake();
}

void AudioStreamState::stop()
{
    m_running.store(false);
    m_wake.wake();
}

void AudioStreamState::reopening()
{
    m_changed.store(false);
    // Without this, a run that fails before it starts would be measured from an earlier run's
    // start and could wrongly count as a recovery.
    m_started_at.reset();
}

void AudioStreamState::wait_after_failure()
{
    // Closing ends the wait early, and so does a route change, since the new endpoint can be tried
    // at once.
    m_wake.sleep(m_failure_wait, [this] { return !m_running.load() || m_changed.load(); });
}

bool AudioStreamState::streaming() const
{
    return m_running.load() && !m_changed.load();
}

void AudioStreamState::pause(std::chrono::milliseconds duration)
{
    // Ends early once the stream is closed or has to reopen.
    m_wake.sleep(duration, [this] { return !streaming(); });
}

void AudioStreamState::started()
{
    m_started_at = StreamFailureLog::Clock::now();
}

void AudioStreamState::captured(const int16_t* samples, uint32_t frames, bool silent)
{
    // Closed from inside an earlier packet's process: nothing more reaches
    // the sink, even from the packets already queued.
    if (silent || frames == 0 || samples == nullptr || !m_running.load())
        return;
    // The same process entry serves both directions, reading the buffer for capture and filling it
    // for render, so it takes a pointer to non-const samples and the cast is needed.
    if (m_sink != nullptr && m_sink->table != nullptr && m_sink->table->process != nullptr)
        m_sink->table->process(m_sink, stream_sample_rate, const_cast<int16_t*>(samples), frames);
}

void AudioStreamState::fill(int16_t* samples, uint32_t frames)
{
    // On an early return the buffer stays as it was passed in; no silence is written to it.
    if (frames == 0 || samples == nullptr || !m_running.load())
        return;
    if (m_sink != nullptr && m_sink->table != nullptr && m_sink->table->process != nullptr)
        m_sink->table->process(m_sink, stream_sample_rate, samples, frames);
}

AudioBridge::AudioBridge(AudioRouter& router, std::shared_ptr<AudioStreamBackend> backend,
                         std::chrono::milliseconds failure_wait)
    : m_router(router), m_backend(std::move(backend)), m_failure_wait(failure_wait)
{
    // Static, so the pointer stays valid for as long as the library holds it.
    static const MessagingAudio_BridgeTable table = {&AudioBridge::open_capture, &AudioBridge::open_render};
    m_block.object.table = &table;
    m_block.bridge = this;
}

MessagingAudio_Stream* AudioBridge::open_capture(MessagingAudio_Bridge* self, uint32_t mode, MessagingAudio_Sink* sink)
{
    // The cast relies on object standing at the very start of Block.
    return reinterpret_cast<Block*>(self)->bridge->open(StreamDirection::capture, mode, sink);
}

MessagingAudio_Stream* AudioBridge::open_render(MessagingAudio_Bridge* self, uint32_t mode, MessagingAudio_Sink* sink)
{
    return reinterpret_cast<Block*>(self)->bridge->open(StreamDirection::render, mode, sink);
}

// Takes the sink over in every case: when opening fails, it is released before null is returned.
MessagingAudio_Stream* AudioBridge::open(StreamDirection direction, uint32_t mode, MessagingAudio_Sink* sink)
{
    std::shared_ptr<AudioStreamState> state;
    // A failed allocation gives null instead of throwing, so it is handled together with a missing
    // state below.
    auto* block = new (std::nothrow) StreamBlock;
    auto* start = new (std::nothrow) ThreadStart;
    try {
        state = std::make_shared<AudioStreamState>(sink, direction, mode == MESSAGING_AUDIO_MODE_COMMUNICATIONS,
                                                   m_failure_wait);
    } catch (...) {
        // No state took the sink over: let it go here.
        if (sink != nullptr && sink->table != nullptr && sink->table->release != nullptr)
            sink->table->release(sink);
    }
    // If the state exists but another part is missing, the state's destructor releases the sink on
    // return.
    if (block == nullptr || start == nullptr || state == nullptr) {
        delete block;
        delete start;
        return nullptr;
    }
    block->table = direction == StreamDirection::capture ? &capture_table : &render_table;
    block->router = &m_router;
    block->state = state;
    // Registered before the thread starts, so no change can slip between its first reading of the
    // route and the registration. The router gets a plain pointer, which close must remove while
    // the state is alive.
    if (state->follows_route())
        m_router.add_listener(state.get());
    start->state = state;
    start->backend = m_backend;
    start->router = &m_router;
    // Once started, the thread owns start. On failure it is still held here and is deleted first,
    // so that close drops the last reference to the state and thereby releases the sink.
    if (!block->thread.start(&run_stream, start)) {
        LogLine(LogLine::failure) << m_backend->name() << " stream error: no thread for the stream";
        delete start;
        close(block);
        return nullptr;
    }
    return block;
}

void AudioBridge::close(MessagingAudio_Stream* stream)
{
    if (stream == nullptr)
        return;
    auto* block = static_cast<StreamBlock*>(stream);
    // Comes before the join, which would otherwise wait for a thread that has no reason to leave
    // its loop.
    block->state->stop();
    if (block->thread.is_current()) {
        // Closed from inside the sink's process, on the stream's own thread,
        // which cannot wait for itself: it ends once the process returns and
        // its reference to the state, the last one, releases the sink there.
        block->thread.detach();
    } else {
        block->thread.join();
    }
    // Must come before the reference is dropped, as the router still holds the plain pointer.
    if (block->state->follows_route())
        block->router->remove_listener(block->state.get());
    block->state.reset();
    delete block;
}

} // namespace messaging
