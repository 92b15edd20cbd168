#pragma once

#include "api/handles/handle_types.h"

#include <chrono>

namespace mervanta {

// The getters and commands of one playback (synchronous; the getters are
// called at every repaint of a view that shows the playback).
class PlayerStateCalls {
public:
    static std::chrono::microseconds duration(const PlayerState& state); // 99
    static bool ended(const PlayerState& state); // 100
    static bool paused(const PlayerState& state); // 101
    static std::chrono::microseconds position(const PlayerState& state); // 102
    // Moves to the position.
    static void seek(const PlayerState& state, std::chrono::microseconds position);
    // Pauses (true) or resumes (false) a playback that has not ended; an
    // ended one is played again with a new playAudio stream.
    static void setPaused(const PlayerState& state, bool paused);

    // A duration below one microsecond is not known yet: show the length
    // that the attachment's media facts give.
    static bool isKnownDuration(std::chrono::microseconds duration) { return duration >= std::chrono::microseconds(1); }
};

} // namespace mervanta
