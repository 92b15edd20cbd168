/*
 * Expands one macro list into both the enum and the info table, so an enumerator's value is also
 * its index in the table. That shared order must hold, because the value is used directly as an
 * index, here and for the per-kind slots sized by handleKindCount.
 */
#pragma once

#include "messaging_abi.h"

#include <array>
#include <cstddef>

namespace mervanta {

// The 33 handle types, in the order of MESSAGING_HANDLE_TYPES.
enum class HandleKind : int {
#define MERVANTA_HANDLE_KIND(Type, Suffix) Type,
    MESSAGING_HANDLE_TYPES(MERVANTA_HANDLE_KIND)
#undef MERVANTA_HANDLE_KIND
};

struct HandleKindInfo {
    const char* typeName;
    const char* retainExport;
    const char* releaseExport;
};

// Type and Suffix can differ: AttachmentReady has value 6, and entry 6 holds
// "handle_release_MessagingAttachment".
inline constexpr std::array handleKindInfos = {
#define MERVANTA_HANDLE_INFO(Type, Suffix) HandleKindInfo{#Type, "handle_retain_" #Suffix, "handle_release_" #Suffix},
    MESSAGING_HANDLE_TYPES(MERVANTA_HANDLE_INFO)
#undef MERVANTA_HANDLE_INFO
};

inline constexpr std::size_t handleKindCount = handleKindInfos.size();

// There is no range check, so kind must be one of the enumerators.
constexpr const HandleKindInfo& handleKindInfo(HandleKind kind)
{
    return handleKindInfos[static_cast<std::size_t>(kind)];
}

} // namespace mervanta
