#pragma once

#include <QString>

namespace mervanta {

// The user's private runtime folder: XDG_RUNTIME_DIR, or, on a system that
// sets none, a folder of the user's own in the temporary folder (0700,
// refused when someone else owns it or it is a link).
class RuntimeFolder {
public:
    // Empty when no folder can be trusted.
    static QString path();
    // Sets XDG_RUNTIME_DIR to path() when it is not set, so that the
    // toolkit finds the same folder. Call before the application object.
    static void ensureEnvironment();
};

} // namespace mervanta
