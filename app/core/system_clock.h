#pragma once

#include "app/core/clock.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace mervanta {

// The real clock: QDateTime for "now", CLOCK_BOOTTIME for elapsed time and
// QTimer for timers.
class SystemClock : public Clock {
public:
    SystemClock() = default;
    ~SystemClock() override;

    QDateTime now() const override;
    std::int64_t sinceBootMs() const override;
    TimerId singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId m_next = 1;
    QHash<TimerId, QPointer<QTimer>> m_timers;
};

} // namespace mervanta
