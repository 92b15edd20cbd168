#pragma once

#include "stream_sink.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace localcore {

class Core;

// One playback of a voice note (Player.playAudio): it plays at once, posts a
// new PlayerState after every change and every tenth of a second while it
// plays, and ends at the length of the audio. The first state does not know
// the length yet (0). A paused playback keeps its position; an ended one is
// not resumed. There is no loudspeaker behind it: the position follows the
// clock.
class VoiceNotePlayback : public std::enable_shared_from_this<VoiceNotePlayback> {
public:
    struct Snapshot {
        int64_t position = 0;
        int64_t duration = 0;
        bool paused = false;
        bool ended = false;
    };

    VoiceNotePlayback(Core& core, StreamSink::Ptr sink, int64_t duration);

    void start();
    void setPaused(bool paused);
    void seek(int64_t position);

private:
    using Clock = std::chrono::steady_clock;

    // Brings the position up to now; the lock is held.
    void advanceLocked();
    void postLocked(bool durationKnown);
    void tick();

    Core& m_core;
    const StreamSink::Ptr m_sink;
    std::mutex m_mutex;
    Snapshot m_state;
    Clock::time_point m_since;
};

} // namespace localcore
