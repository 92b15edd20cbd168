#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Items of a sent group command: pending while the core works, then one
// outcome; success alone is success.
enum class GroupResult : int32_t {
    pending = 0,
    success = 1,
    invalidGroup = 2,
    notAMember = 3,
    groupSupportDisabled = 4,
};

template <>
struct EnumTraits<GroupResult> {
    static constexpr const char* typeName = "GroupResult";
    static constexpr std::array<const char*, 5> names = {"pending", "success", "invalidGroup", "notAMember",
                                                         "groupSupportDisabled"};
};

} // namespace mervanta
