#pragma once

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace mervanta {

// The one source of time for the application: "now", a count that keeps
// running during suspend and that the user cannot set, and single-shot
// timers. Everything timed goes through the installed instance, so tests
// replace it with a ManualClock and never sleep.
class Clock {
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;

    // The local wall-clock time.
    virtual QDateTime now() const = 0;
    // Milliseconds since the machine booted, counting time spent suspended.
    // Changing the wall clock does not move it.
    virtual std::int64_t sinceBootMs() const = 0;

    // Runs `callback` once after `delay` on the calling thread's event loop.
    // Destroying `context` cancels the timer.
    virtual TimerId singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) = 0;
    // Cancels a timer that has not fired; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // Completes after `delay`.
    QCoro::Task<void> delay(std::chrono::milliseconds delay);

    // The installed clock (a SystemClock until another is installed).
    static Clock& instance();
    // Installs `clock` (not owned); nullptr restores the system clock.
    static void install(Clock* clock);
};

} // namespace mervanta
