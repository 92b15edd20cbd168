/*
 * Simulates a recording whose length is the steady-clock time since start, which must come first.
 * Ticks post the running length and schedule one another; finish fixes the length, encodes audio
 * for it and posts the final state. Both work on m_finished under the mutex, so the chain stops at
 * the first tick after finish.
 */
#include "voice_note_recording.h"

#include "player_objects.h"
#include "scheduler.h"
#include "synthetic_voice_note.h"

namespace localcore {

namespace {
constexpr std::chrono::milliseconds kRecordingTick{100};
} // namespace

VoiceNoteRecording::VoiceNoteRecording(Core& core, StreamSink::Ptr sink) : m_core(core), m_sink(std::move(sink)) {}

void VoiceNoteRecording::start()
{
    std::lock_guard lock(m_mutex);
    m_started = Clock::now();
    post(Snapshot{});
    // The captured reference keeps the recording alive between ticks.
    Scheduler::instance().after(kRecordingTick, [self = shared_from_this()] { self->tick(); });
}

void VoiceNoteRecording::tick()
{
    if (m_sink->isFinished())
        return;
    {
        // Queued under the lock, so no state of the running recording can
        // follow the final one.
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        Snapshot snapshot;
        snapshot.duration =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_started).count();
        post(snapshot);
    }
    // finish may get in between the unlock and this line; the extra tick then finds m_finished set
    // and returns.
    Scheduler::instance().after(kRecordingTick, [self = shared_from_this()] { self->tick(); });
}

void VoiceNoteRecording::finish()
{
    std::lock_guard lock(m_mutex);
    // A repeated finish does nothing, so there is one final state.
    if (m_finished)
        return;
    m_finished = true;
    m_final.duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_started).count();
    // Encoded with the lock held: a tick due meanwhile waits, then sees m_finished.
    m_final.done = SyntheticVoiceNote::encode(m_final.duration);
    post(m_final);
}

void VoiceNoteRecording::post(const Snapshot& snapshot)
{
    auto self = shared_from_this();
    // The snapshot is copied, as the caller's may be a local that is gone when the job runs.
    m_sink->schedule([self, snapshot](StreamSink& sink) {
        RecorderStateObject::postNew(self->m_core, sink,
                                     std::make_shared<RecorderStateSnapshot>(RecorderStateSnapshot{self, snapshot}));
    });
}

} // namespace localcore
