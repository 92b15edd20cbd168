/*
 * Derives the handle type enum, the number of types and their export suffixes from the single list
 * MESSAGING_HANDLE_TYPES, so an entry added there reaches all three.
 */
#pragma once

#include "messaging_abi.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace localcore {

// The handle types in the order of MESSAGING_HANDLE_TYPES.
enum class HandleType : int32_t {
#define LOCALCORE_HANDLE_ENUM(Type, Suffix) Type,
    MESSAGING_HANDLE_TYPES(LOCALCORE_HANDLE_ENUM)
#undef LOCALCORE_HANDLE_ENUM
};

// Each entry expands to +1, so a list of three entries would give 0 +1 +1 +1 = 3.
inline constexpr int32_t kHandleTypeCount = 0
#define LOCALCORE_HANDLE_COUNT(Type, Suffix) +1
    MESSAGING_HANDLE_TYPES(LOCALCORE_HANDLE_COUNT)
#undef LOCALCORE_HANDLE_COUNT
    ;

// Export suffix of a handle type ("VideoDevice", "MessagingMessaging", ...).
constexpr std::string_view handleTypeSuffix(HandleType type)
{
    switch (type) {
#define LOCALCORE_HANDLE_SUFFIX(Type, Suffix) \
    case HandleType::Type:                    \
        return #Suffix;
        MESSAGING_HANDLE_TYPES(LOCALCORE_HANDLE_SUFFIX)
#undef LOCALCORE_HANDLE_SUFFIX
    }
    // Reached only by a value cast from a number that matches no enumerator.
    return "?";
}

constexpr std::optional<HandleType> handleTypeFromIndex(int64_t index)
{
    // The enumerators count up from 0 without gaps, so this range check is enough.
    if (index < 0 || index >= kHandleTypeCount)
        return std::nullopt;
    return static_cast<HandleType>(index);
}

} // namespace localcore
