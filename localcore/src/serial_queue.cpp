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
        m_pool.post([self = shared_from_this()] { self->drain(); });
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
    m_pool.post([self = shared_from_this()] { self->drain(); });
}

} // namespace localcore
