#include "serial_queue.h"

#include "worker_pool.h"

namespace localcore {

namespace {
// Jobs run per turn before the queue yields its worker to other queues.
constexpr int kBatch = 32;
} // namespace

void SerialQueue::post(std::function<void()> job)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_scheduled) {
            m_scheduled = true;
            schedule = true;
        }
    }
    if (schedule)
        this->schedule();
}

void SerialQueue::schedule()
{
    // The pool drops the queued turn when it shuts down (and refuses one
    // queued after). The jobs waiting here then never run, and since they
    // may hold this queue themselves (a stream's job keeps its queue for the
    // items it posts later), they would keep each other allocated for good:
    // a turn that is dropped without running lets them go instead.
    struct Turn {
        std::shared_ptr<SerialQueue> queue;
        bool ran = false;
        ~Turn()
        {
            if (!ran && queue)
                queue->abandon();
        }
    };
    auto turn = std::make_shared<Turn>();
    turn->queue = shared_from_this();
    m_pool.post([turn] {
        turn->ran = true;
        turn->queue->drain();
    });
}

void SerialQueue::abandon()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_jobs);
        m_scheduled = false;
    }
    // The jobs are destroyed here, outside the lock: their captures may
    // release what posts to this queue.
}

void SerialQueue::drain()
{
    for (int n = 0; n < kBatch; ++n) {
        std::function<void()> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_scheduled = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
        }
    }
    schedule();
}

} // namespace localcore
