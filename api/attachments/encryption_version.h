#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// The format in which the core library encrypts a newly stored attachment.
// The application sends scoreV3File with every save; index 0 is an older
// format of the core library that the application never sends.
enum class EncryptionVersion : int32_t {
    reserved0 = 0,
    scoreV3File = 1,
};

template <>
struct EnumTraits<EncryptionVersion> {
    static constexpr const char* typeName = "EncryptionVersion";
    static constexpr std::array<const char*, 2> names = {"reserved0", "scoreV3File"};
};

} // namespace mervanta
