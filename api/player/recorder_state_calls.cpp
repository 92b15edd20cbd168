/*
 * Queries and ends one recording through synchronous calls on its state handle. The bytes are
 * fetched with done() on a state that arrives after finish(), since finish() itself returns none.
 */
#include "api/player/recorder_state_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

// An absent value means there are no bytes to take yet, which differs from a present but empty
// array.
std::optional<QByteArray> RecorderStateCalls::done(const RecorderState& state)
{
    return CoreCalls::sync<std::optional<QByteArray>>(fn::RecorderState_done, state);
}

std::chrono::microseconds RecorderStateCalls::duration(const RecorderState& state)
{
    return CoreCalls::sync<std::chrono::microseconds>(fn::RecorderState_duration, state);
}

void RecorderStateCalls::finish(const RecorderState& state)
{
    CoreCalls::sync<Unit>(fn::RecorderState_finish, state);
}

} // namespace mervanta
