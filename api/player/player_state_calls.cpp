#include "api/player/player_state_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

std::chrono::microseconds PlayerStateCalls::duration(const PlayerState& state)
{
    return CoreCalls::sync<std::chrono::microseconds>(99, state);
}

bool PlayerStateCalls::ended(const PlayerState& state)
{
    return CoreCalls::sync<bool>(100, state);
}

bool PlayerStateCalls::paused(const PlayerState& state)
{
    return CoreCalls::sync<bool>(101, state);
}

std::chrono::microseconds PlayerStateCalls::position(const PlayerState& state)
{
    return CoreCalls::sync<std::chrono::microseconds>(102, state);
}

void PlayerStateCalls::seek(const PlayerState& state, std::chrono::microseconds position)
{
    CoreCalls::sync<Unit>(104, state, position);
}

void PlayerStateCalls::setPaused(const PlayerState& state, bool paused)
{
    CoreCalls::sync<Unit>(106, state, paused);
}

} // namespace mervanta
