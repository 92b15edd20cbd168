/*
 * Turns the borrowed Online handle into a typed stream by one forwarding call that keeps no state.
 */
#include "api/messaging/online_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<OnlineState> OnlineCalls::getStream(const Online& online)
{
    return CoreCalls::stream<OnlineState>(fn::Online_getStream, online);
}

} // namespace mervanta
