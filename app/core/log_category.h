#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Category of an event of the event log; its name makes the log target
// ("UI." + name) and its index the log level.
enum class LogCategory : int32_t {
    navigation = 0,
    userAction = 1,
    callEvent = 2,
    messageEvent = 3,
    systemEvent = 4,
    error = 5,
    lifecycle = 6,
    settings = 7,
    media = 8,
    contact = 9,
    group = 10,
};

template <>
struct EnumTraits<LogCategory> {
    static constexpr const char* typeName = "LogCategory";
    static constexpr std::array<const char*, 11> names = {
        "navigation", "userAction", "callEvent", "messageEvent", "systemEvent", "error",
        "lifecycle",  "settings",   "media",     "contact",      "group"};
};

} // namespace mervanta
