#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// What a check for a newer version of the application found.
enum class UpdateCheckResult : int32_t { updateAvailable = 0, upToDate = 1, error = 2 };

template <>
struct EnumTraits<UpdateCheckResult> {
    static constexpr const char* typeName = "UpdateCheckResult";
    static constexpr std::array<const char*, 3> names = {"updateAvailable", "upToDate", "error"};
};

} // namespace mervanta
