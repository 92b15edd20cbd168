#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// State of the local account database, as App.state reports it.
enum class AppState : int32_t {
    // Nothing is open.
    preSignin = 0,
    // The account database did not open intact.
    corruptedDatabase = 1,
    // An account is open.
    open = 2,
};

template <>
struct EnumTraits<AppState> {
    static constexpr const char* typeName = "AppState";
    static constexpr std::array<const char*, 3> names = {"preSignin", "corruptedDatabase", "open"};
};

} // namespace mervanta
