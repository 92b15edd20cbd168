#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace localcore {

class WorkerPool;

// Runs its jobs on the worker pool one at a time, in the order they were
// queued. Each stream call gets one, so its items reach the application in
// order even when later work for it is queued from other threads.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
public:
    explicit SerialQueue(WorkerPool& pool) : m_pool(pool) {}

    void post(std::function<void()> job);

private:
    void schedule();
    void drain();
    void abandon();

    WorkerPool& m_pool;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    bool m_scheduled = false;
};

} // namespace localcore
