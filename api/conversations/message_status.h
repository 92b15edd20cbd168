#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Delivery state of a conversation item: pending, sent and delivered drive
// the status ticks; cryptoError a key symbol; the last three a failure mark.
enum class MessageStatus : int32_t {
    pending = 0,
    sent = 1,
    delivered = 2,
    cryptoError = 3,
    badContents = 4,
    expired = 5,
    attachmentUnavailable = 6,
};

template <>
struct EnumTraits<MessageStatus> {
    static constexpr const char* typeName = "MessageStatus";
    static constexpr std::array<const char*, 7> names = {"pending",     "sent",    "delivered",
                                                         "cryptoError", "badContents", "expired",
                                                         "attachmentUnavailable"};
};

} // namespace mervanta
