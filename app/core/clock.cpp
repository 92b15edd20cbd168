#include "app/core/clock.h"

#include "app/core/system_clock.h"

#include <coroutine>

namespace mervanta {

namespace {

Clock* g_installed = nullptr;

Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}

// Resumes the awaiting coroutine from a clock timer. The timer's context is
// owned by the clock's thread, so only the clock can cancel it.
struct DelayAwaiter {
    Clock& clock;
    std::chrono::milliseconds delay;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Never destroyed: a delay outlives whatever started it.
        static QObject* anchor = new QObject;
        clock.singleShot(delay, anchor, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> Clock::delay(std::chrono::milliseconds delay)
{
    co_await DelayAwaiter{*this, delay};
}

Clock& Clock::instance()
{
    return g_installed ? *g_installed : systemClock();
}

void Clock::install(Clock* clock)
{
    g_installed = clock;
}

} // namespace mervanta
