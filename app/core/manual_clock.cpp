/*
 * Simulates time: timers wait in a map keyed by increasing id, and advance() steps both clocks
 * from one due time to the next, running callbacks on the way.
 */
#include "app/core/manual_clock.h"

namespace mervanta {

ManualClock::ManualClock(QDateTime start, std::int64_t bootMs)
    : m_now(std::move(start))
    , m_bootMs(bootMs)
{
}

Clock::TimerId ManualClock::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback)
{
    const TimerId id = m_next++;
    // Due times count on the boot clock, so setWallClock() shifts no timer.
    m_pending.emplace(id, Pending{m_bootMs + delay.count(), context, std::move(callback)});
    return id;
}

void ManualClock::cancel(TimerId id)
{
    m_pending.erase(id);
}

void ManualClock::advance(std::chrono::milliseconds step)
{
    const std::int64_t target = m_bootMs + step.count();
    for (;;) {
        auto next = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            // The strict comparison lets the lowest id win among equal due times.
            if (it->second.dueBootMs <= target && (next == m_pending.end() || it->second.dueBootMs < next->second.dueBootMs))
                next = it;
        }
        if (next == m_pending.end())
            break;
        // Taken out of the map before it runs, so the callback may add or cancel timers; one it
        // adds within the step still fires in this call.
        Pending due = std::move(next->second);
        m_pending.erase(next);
        m_now = m_now.addMSecs(due.dueBootMs - m_bootMs);
        m_bootMs = due.dueBootMs;
        // A destroyed context drops the callback, but time has still moved to its due time.
        if (due.context)
            due.callback();
    }
    m_now = m_now.addMSecs(target - m_bootMs);
    m_bootMs = target;
}

int ManualClock::pendingTimers() const
{
    int n = 0;
    for (const auto& [id, pending] : m_pending)
        n += pending.context ? 1 : 0;
    return n;
}

} // namespace mervanta
