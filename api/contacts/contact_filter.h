#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Which contacts a contact-list snapshot holds, sent as its index. The
// indexes are not consecutive: 0 and 2 belong to values of the core
// library's enumeration that the application never sends.
enum class ContactFilter : int32_t {
    reserved0 = 0,
    favorites = 1,
    reserved2 = 2,
    contact = 3,
    group = 4,
};

template <>
struct EnumTraits<ContactFilter> {
    static constexpr const char* typeName = "ContactFilter";
    static constexpr std::array<const char*, 5> names = {"reserved0", "favorites", "reserved2", "contact", "group"};
};

} // namespace mervanta
