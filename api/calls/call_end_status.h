#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// How a call of the live phone ended (the end status of a disconnected
// state). The same eight outcomes as CallEndReason, in another index order.
enum class CallEndStatus : int32_t {
    contactUnavailable = 0,
    networkError = 1,
    busy = 2,
    rejected = 3,
    missed = 4,
    canceled = 5,
    noAnswer = 6,
    hangup = 7,
};

template <>
struct EnumTraits<CallEndStatus> {
    static constexpr const char* typeName = "CallEndStatus";
    static constexpr std::array<const char*, 8> names
        = {"contactUnavailable", "networkError", "busy", "rejected", "missed", "canceled", "noAnswer", "hangup"};
};

} // namespace mervanta
