#pragma once

#include "api/async/stream.h"
#include "api/handles/handle_types.h"
#include "api/messaging/online_state.h"

namespace mervanta {

// The operation of the session's connection-state source.
class OnlineCalls {
public:
    // The connection state, then every change.
    static Stream<OnlineState> getStream(const Online& online);
};

} // namespace mervanta
