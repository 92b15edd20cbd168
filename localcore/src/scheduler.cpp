#include "scheduler.h"

#include <thread>

namespace localcore {

Scheduler& Scheduler::instance()
{
    // Never freed: the detached thread may still look at it at exit.
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
}

void Scheduler::after(std::chrono::milliseconds delay, std::function<void()> job)
{
    std::lock_guard lock(m_mutex);
    m_jobs.emplace(Clock::now() + delay, std::move(job));
    if (!m_started) {
        m_started = true;
        std::thread([this] { run(); }).detach();
    }
    m_wake.notify_one();
}

void Scheduler::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_jobs.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto next = m_jobs.begin();
        if (next->first > Clock::now()) {
            m_wake.wait_until(lock, next->first);
            continue;
        }
        std::function<void()> job = std::move(next->second);
        m_jobs.erase(next);
        lock.unlock();
        try {
            job();
        } catch (const std::exception&) {
            // A job that fails changes nothing more; the others still run.
        }
        lock.lock();
    }
}

} // namespace localcore
