/*
 * Runs jobs on threads created by the first post, taking them from the queue in posting order. One
 * mutex guards the queue, the counters and the thread lists, and is released while a job runs.
 * m_pending drops only after a job has finished, so waitIdle covers running jobs too. shutdown
 * sets the stop flag, discards the queue and gives the workers a grace period to leave.
 */
#include "worker_pool.h"

#include <algorithm>

namespace localcore {

WorkerPool::WorkerPool(size_t threadCount) : m_threadCount(std::max<size_t>(threadCount, 1)) {}

WorkerPool::~WorkerPool()
{
    shutdown(std::chrono::milliseconds(500));
}

void WorkerPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        // Done under the lock, so a new worker waits in run until the lists are complete.
        if (m_threads.empty()) {
            m_threadExited.assign(m_threadCount, false);
            for (size_t i = 0; i < m_threadCount; ++i)
                m_threads.emplace_back([this, i] { run(i); });
            for (const std::thread& t : m_threads)
                m_threadIds.push_back(t.get_id());
        }
        m_jobs.push_back(std::move(job));
        ++m_pending;
    }
    m_wake.notify_one();
}

void WorkerPool::run(size_t index)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            break;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job must never take the worker down; handlers report their own
            // failures as replies before they get here.
        }
        // Destroys the job's captures without the lock, as their destructors may call back into
        // the pool, and before the job counts as done.
        job = nullptr;
        lock.lock();
        if (--m_pending == 0)
            m_idle.notify_all();
    }
    m_threadExited[index] = true;
    m_exited.notify_all();
}

void WorkerPool::waitIdle()
{
    std::unique_lock lock(m_mutex);
    // Shutdown also ends the wait, because discarded jobs stay counted in m_pending.
    m_idle.wait(lock, [this] { return m_pending == 0 || m_stop; });
}

bool WorkerPool::stopping() const
{
    return m_stopping.load(std::memory_order_relaxed);
}

bool WorkerPool::onWorkerThread() const
{
    std::lock_guard lock(m_mutex);
    return std::find(m_threadIds.begin(), m_threadIds.end(), std::this_thread::get_id()) != m_threadIds.end();
}

void WorkerPool::shutdown(std::chrono::milliseconds grace)
{
    std::unique_lock lock(m_mutex);
    // A repeated call, such as the destructor's after an explicit shutdown, finds the threads
    // already moved out.
    if (m_stop && m_threads.empty())
        return;
    m_stop = true;
    m_stopping.store(true);
    m_jobs.clear();
    m_idle.notify_all();
    m_wake.notify_all();
    // With no thread started the condition holds at once. A worker calling this cannot have
    // exited, so it waits out the grace period and is detached instead of joining itself.
    m_exited.wait_for(lock, grace, [this] {
        return std::all_of(m_threadExited.begin(), m_threadExited.end(), [](bool exited) { return exited; });
    });
    std::vector<std::thread> threads = std::move(m_threads);
    // Copied under the lock, since a detached worker may still set its flag later.
    std::vector<bool> exited = m_threadExited;
    m_threads.clear();
    lock.unlock();
    for (size_t i = 0; i < threads.size(); ++i) {
        if (exited[i])
            threads[i].join();
        else
            threads[i].detach();
    }
}

} // namespace localcore
