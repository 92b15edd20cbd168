#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Items of setting an alias: processing while more items follow; success and
// alreadySet both mean that the alias is in place.
enum class SetAliasResult : int32_t {
    processing = 0,
    ioError = 1,
    conflict = 2,
    invalidAlias = 3,
    alreadySet = 4,
    serverError = 5,
    success = 6,
};

template <>
struct EnumTraits<SetAliasResult> {
    static constexpr const char* typeName = "SetAliasResult";
    static constexpr std::array<const char*, 7> names = {"processing",   "ioError",     "conflict", "invalidAlias",
                                                         "alreadySet",   "serverError", "success"};
};

} // namespace mervanta
