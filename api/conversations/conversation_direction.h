#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Whether a conversation item was received or sent.
enum class ConversationDirection : int32_t {
    incoming = 0,
    outgoing = 1,
};

template <>
struct EnumTraits<ConversationDirection> {
    static constexpr const char* typeName = "ConversationDirection";
    static constexpr std::array<const char*, 2> names = {"incoming", "outgoing"};
};

} // namespace mervanta
