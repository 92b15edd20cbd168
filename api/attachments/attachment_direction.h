#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Whether an attachment is being sent or was received.
enum class AttachmentDirection : int32_t {
    upload = 0,
    download = 1,
};

template <>
struct EnumTraits<AttachmentDirection> {
    static constexpr const char* typeName = "AttachmentDirection";
    static constexpr std::array<const char*, 2> names = {"upload", "download"};
};

} // namespace mervanta
