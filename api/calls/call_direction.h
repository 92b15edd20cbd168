/*
 * Fixes the index of each call direction and lists the names in the same order, so names[1] is
 * "outgoing".
 */
#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Who placed a call.
enum class CallDirection : int32_t {
    incoming = 0,
    outgoing = 1,
};

template <>
struct EnumTraits<CallDirection> {
    static constexpr const char* typeName = "CallDirection";
    static constexpr std::array<const char*, 2> names = {"incoming", "outgoing"};
};

} // namespace mervanta
