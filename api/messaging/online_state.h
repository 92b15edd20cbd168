#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// The connection state of the session. authFailure forces a sign-out.
enum class OnlineState : int32_t {
    offlineMode = 0,
    connecting = 1,
    online = 2,
    authFailure = 3,
};

template <>
struct EnumTraits<OnlineState> {
    static constexpr const char* typeName = "OnlineState";
    static constexpr std::array<const char*, 4> names = {"offlineMode", "connecting", "online", "authFailure"};
};

} // namespace mervanta
