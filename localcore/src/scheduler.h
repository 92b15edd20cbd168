#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace localcore {

// Runs short jobs at a later time on one thread of its own: the steps of a
// call's set-up, ringing time-outs, playback and recording progress, video
// frames. Jobs only change state and publish it (the posting itself runs on
// the worker pool), so none of them blocks. The scheduler lives as long as
// the process; its thread is detached.
class Scheduler {
public:
    using Clock = std::chrono::steady_clock;

    static Scheduler& instance();

    void after(std::chrono::milliseconds delay, std::function<void()> job);

private:
    Scheduler() = default;
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::function<void()>> m_jobs;
    bool m_started = false;
};

} // namespace localcore
