#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// How a call stored in a conversation's call record ended. The same eight
// outcomes as CallEndStatus, in another index order: each is decoded with its
// own table, never with the other's.
enum class CallEndReason : int32_t {
    missed = 0,
    contactUnavailable = 1,
    networkError = 2,
    busy = 3,
    rejected = 4,
    canceled = 5,
    noAnswer = 6,
    hangup = 7,
};

template <>
struct EnumTraits<CallEndReason> {
    static constexpr const char* typeName = "CallEndReason";
    static constexpr std::array<const char*, 8> names
        = {"missed", "contactUnavailable", "networkError", "busy", "rejected", "canceled", "noAnswer", "hangup"};
};

} // namespace mervanta
