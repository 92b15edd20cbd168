/*
 * Reads and steers one playback through blocking calls that take its state handle first. No value
 * is remembered between calls, so two getters called in a row are two separate questions to the
 * core library.
 */
#include "api/player/player_state_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

// The result can be below one microsecond while the length is unknown; test it with
// isKnownDuration before dividing by it or showing it.
std::chrono::microseconds PlayerStateCalls::duration(const PlayerState& state)
{
    return CoreCalls::sync<std::chrono::microseconds>(fn::PlayerState_duration, state);
}

bool PlayerStateCalls::ended(const PlayerState& state)
{
    return CoreCalls::sync<bool>(fn::PlayerState_ended, state);
}

bool PlayerStateCalls::paused(const PlayerState& state)
{
    return CoreCalls::sync<bool>(fn::PlayerState_paused, state);
}

std::chrono::microseconds PlayerStateCalls::position(const PlayerState& state)
{
    return CoreCalls::sync<std::chrono::microseconds>(fn::PlayerState_position, state);
}

void PlayerStateCalls::seek(const PlayerState& state, std::chrono::microseconds position)
{
    CoreCalls::sync<Unit>(fn::PlayerState_seek, state, position);
}

void PlayerStateCalls::setPaused(const PlayerState& state, bool paused)
{
    CoreCalls::sync<Unit>(fn::PlayerState_setPaused, state, paused);
}

} // namespace mervanta
