#pragma once

#include "app/core/clock.h"

#include <QPointer>

#include <map>

namespace mervanta {

// A clock that moves only when told to: tests install it and advance time,
// and due timers fire in order of their due time (then of their creation)
// during advance().
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(9, 0)), std::int64_t bootMs = 1000000);

    QDateTime now() const override { return m_now; }
    std::int64_t sinceBootMs() const override { return m_bootMs; }
    TimerId singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Moves both clocks forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds step);
    // Moves the wall clock only, as a user changing the system time does.
    void setWallClock(const QDateTime& now) { m_now = now; }
    // Number of timers that have not fired or been cancelled.
    int pendingTimers() const;

private:
    struct Pending {
        std::int64_t dueBootMs;
        QPointer<QObject> context;
        std::function<void()> callback;
    };
    QDateTime m_now;
    std::int64_t m_bootMs;
    TimerId m_next = 1;
    std::map<TimerId, Pending> m_pending;
};

} // namespace mervanta
