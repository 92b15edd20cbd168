#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Answer of an alias availability checker for the alias it was last given.
enum class UserAliasAvailabilityProcess : int32_t {
    pending = 0,
    available = 1,
    unavailable = 2,
    ioError = 3,
    serverError = 4,
};

template <>
struct EnumTraits<UserAliasAvailabilityProcess> {
    static constexpr const char* typeName = "UserAliasAvailabilityProcess";
    static constexpr std::array<const char*, 5> names = {"pending", "available", "unavailable", "ioError",
                                                         "serverError"};
};

} // namespace mervanta
