#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Whether a contact stands for a person or a group.
enum class ContactType : int32_t {
    contact = 0,
    group = 1,
};

template <>
struct EnumTraits<ContactType> {
    static constexpr const char* typeName = "ContactType";
    static constexpr std::array<const char*, 2> names = {"contact", "group"};
};

} // namespace mervanta
