/*
 * Gives audio endpoint kinds fixed 32-bit numbers and a matching name table; names are placed by
 * numeric value, so index 5 holds "combined".
 */
#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// The kind of an audio endpoint.
enum class DeviceKind : int32_t {
    headset = 0,
    bluetooth = 1,
    earpiece = 2,
    loudspeaker = 3,
    unspecified = 4,
    combined = 5,
};

template <>
struct EnumTraits<DeviceKind> {
    static constexpr const char* typeName = "DeviceKind";
    static constexpr std::array<const char*, 6> names
        = {"headset", "bluetooth", "earpiece", "loudspeaker", "unspecified", "combined"};
};

} // namespace mervanta
