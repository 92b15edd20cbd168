#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace localcore {

// A small fixed pool of worker threads that run queued jobs. Threads start
// with the first job. Replies, stream items and reverse requests are posted
// from these threads, never from the application's calling thread.
class WorkerPool {
public:
    explicit WorkerPool(size_t threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a job; jobs queued after shutdown are dropped.
    void post(std::function<void()> job);
    // Returns when no job is queued or running.
    void waitIdle();
    // Stops the threads: those that finish within the grace period are joined,
    // those still blocked in a job are detached (the pool is never freed while
    // they run).
    void shutdown(std::chrono::milliseconds grace);
    bool stopping() const;
    bool onWorkerThread() const;

private:
    void run(size_t index);

    const size_t m_threadCount;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::condition_variable m_exited;
    std::deque<std::function<void()>> m_jobs;
    size_t m_pending = 0; // queued plus running
    bool m_stop = false;
    std::atomic<bool> m_stopping{false}; // m_stop, readable without the lock
    std::vector<std::thread> m_threads;
    std::vector<bool> m_threadExited;
    std::vector<std::thread::id> m_threadIds;
};

} // namespace localcore
