/*
 * Simulates playback by adding elapsed steady-clock time to a stored position. Ticks, pausing and
 * seeking first bring the position up to date under the mutex, then change the state and queue a
 * copy of it on the sink. start comes first, on an object owned by a shared_ptr: it sets the time
 * origin and begins a chain of ticks, each scheduling the next until the playback ends or the sink
 * is finished.
 */
#include "voice_note_playback.h"

#include "player_objects.h"
#include "scheduler.h"

#include <algorithm>

namespace localcore {

namespace {
constexpr std::chrono::milliseconds kPlaybackTick{100};
} // namespace

VoiceNotePlayback::VoiceNotePlayback(Core& core, StreamSink::Ptr sink, int64_t duration)
    : m_core(core), m_sink(std::move(sink))
{
    m_state.duration = duration;
}

void VoiceNotePlayback::start()
{
    {
        std::lock_guard lock(m_mutex);
        m_since = Clock::now();
        postLocked(false);
    }
    // The captured reference keeps the playback alive until the tick has run.
    Scheduler::instance().after(kPlaybackTick, [self = shared_from_this()] { self->tick(); });
}

void VoiceNotePlayback::advanceLocked()
{
    const Clock::time_point now = Clock::now();
    if (!m_state.paused && !m_state.ended) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_since).count();
        // Capped at the length: 950000 plus 100000 of 1000000 gives 1000000, which ends the
        // playback.
        m_state.position = std::min(m_state.duration, m_state.position + elapsed);
        if (m_state.position >= m_state.duration)
            m_state.ended = true;
    }
    // Moved on even while paused; otherwise resuming would add the whole pause to the position.
    m_since = now;
}

void VoiceNotePlayback::tick()
{
    if (m_sink->isFinished())
        return;
    bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        advanceLocked();
        ended = m_state.ended;
        postLocked(true);
    }
    // A paused playback keeps ticking, so resuming needs no new chain.
    if (!ended)
        Scheduler::instance().after(kPlaybackTick, [self = shared_from_this()] { self->tick(); });
}

void VoiceNotePlayback::setPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        advanceLocked();
        // If the end was reached just now, the pending tick posts the ended state.
        if (m_state.ended)
            return;
        m_state.paused = paused;
        postLocked(true);
    }
}

void VoiceNotePlayback::seek(int64_t position)
{
    {
        std::lock_guard lock(m_mutex);
        advanceLocked();
        if (m_state.ended)
            return;
        // Seeking to the very end does not set ended here; the next advance while not paused does.
        m_state.position = std::clamp<int64_t>(position, 0, m_state.duration);
        postLocked(true);
    }
}

void VoiceNotePlayback::postLocked(bool durationKnown)
{
    // Queued under the lock, so states leave in the order they were made.
    Snapshot snapshot = m_state;
    if (!durationKnown)
        snapshot.duration = 0;
    auto self = shared_from_this();
    m_sink->schedule([self, snapshot](StreamSink& sink) {
        PlayerStateObject::postNew(self->m_core, sink,
                                   std::make_shared<PlayerStateSnapshot>(PlayerStateSnapshot{self, snapshot}));
    });
}

} // namespace localcore
