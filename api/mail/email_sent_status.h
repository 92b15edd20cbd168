#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// How far a mail has got to one recipient.
enum class EmailSentStatus : int32_t {
    pending = 0,
    sent = 1,
    delivered = 2,
};

template <>
struct EnumTraits<EmailSentStatus> {
    static constexpr const char* typeName = "EmailSentStatus";
    static constexpr std::array<const char*, 3> names = {"pending", "sent", "delivered"};
};

} // namespace mervanta
