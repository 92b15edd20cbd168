#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Log level of the core library's log, sent as its index. Indexes 0 and 3
// belong to levels of the core library that the application never sends.
enum class LogFilter : int32_t {
    reserved0 = 0,
    debug = 1,
    info = 2,
    reserved3 = 3,
    error = 4,
};

template <>
struct EnumTraits<LogFilter> {
    static constexpr const char* typeName = "LogFilter";
    static constexpr std::array<const char*, 5> names = {"reserved0", "debug", "info", "reserved3", "error"};
};

} // namespace mervanta
