#include "api/player/recorder_state_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

std::optional<QByteArray> RecorderStateCalls::done(const RecorderState& state)
{
    return CoreCalls::sync<std::optional<QByteArray>>(110, state);
}

std::chrono::microseconds RecorderStateCalls::duration(const RecorderState& state)
{
    return CoreCalls::sync<std::chrono::microseconds>(111, state);
}

void RecorderStateCalls::finish(const RecorderState& state)
{
    CoreCalls::sync<Unit>(112, state);
}

} // namespace mervanta
