#pragma once

// The signed-in session's Messaging handle, or nothing: before sign-in, and
// also before the core library's bindings exist (views made in tests).

#include "api/app/app.h"

#include <optional>

namespace mervanta {

inline std::optional<Messaging> signedInMessaging()
{
    try {
        return App::messaging();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace mervanta
