/*
 * Gives the wall time, the milliseconds since boot and cancellable one-shot timers, which stay in
 * m_timers from their start until they fire or are cancelled.
 */
#include "app/core/system_clock.h"

#include <ctime>

namespace mervanta {

// The timeout handlers capture this, so pending timers must not outlive the clock. A timer already
// deleted with its context reads as null here.
SystemClock::~SystemClock()
{
    for (const QPointer<QTimer>& timer : std::as_const(m_timers))
        delete timer.data();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::int64_t SystemClock::sinceBootMs() const
{
    timespec ts{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &ts);
#else
    clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
    // 12 s and 345678901 ns give 12000 + 345 = 12345.
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

Clock::TimerId SystemClock::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback)
{
    const TimerId id = m_next++;
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, callback = std::move(callback)] {
        m_timers.remove(id);
        timer->deleteLater();
        callback();
    });
    m_timers.insert(id, timer);
    timer->start(delay);
    return id;
}

void SystemClock::cancel(TimerId id)
{
    const QPointer<QTimer> timer = m_timers.take(id);
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace mervanta
