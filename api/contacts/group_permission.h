/*
 * Defines the permission sent with each group member and the names that belong to its values.
 */
#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// A group member's permission.
enum class GroupPermission : int32_t {
    admin = 0,
    user = 1,
};

template <>
struct EnumTraits<GroupPermission> {
    static constexpr const char* typeName = "GroupPermission";
    // Ordered by value: entry 0 is admin, entry 1 is user.
    static constexpr std::array<const char*, 2> names = {"admin", "user"};
};

} // namespace mervanta
