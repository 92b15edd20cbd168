#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// Keeps the display awake while a screen that needs it is shown (the call
// screen). Each acquire is matched by one release of the returned token.
// The platform's answer is not waited for and its failures are ignored: a
// display that may still sleep is no reason to stop a call.
class DisplayWakeLock {
public:
    using Token = quint64;

    virtual ~DisplayWakeLock() = default;

    virtual Token acquire(const QString& reason) = 0;
    virtual void release(Token token) = 0;

    // The installed lock (the freedesktop screen saver's inhibit over D-Bus
    // until another is installed).
    static DisplayWakeLock& instance();
    // Installs `lock` (not owned); nullptr restores the default.
    static void install(DisplayWakeLock* lock);
};

} // namespace mervanta
