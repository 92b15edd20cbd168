#pragma once

#include "app/core/method_channel.h"

#include <QObject>

namespace mervanta {

// The unread count on the taskbar button, drawn by the host program on the
// channel "com.mervanta.tarnwick/taskbar_badge". One send is outstanding at
// a time; counts asked for meanwhile are folded into the latest one.
class TaskbarBadge : public QObject {
    Q_OBJECT

public:
    static constexpr const char* channelName = "com.mervanta.tarnwick/taskbar_badge";

    explicit TaskbarBadge(MethodChannel channel, QObject* parent = nullptr);

    // Shows `count` (0 or less clears the badge). When a send is under way
    // the running loop picks the count up and this returns at once;
    // otherwise this runs the loop until the host has shown the latest count
    // or a send failed (failures stop the loop and are not passed on; the
    // next update tries again).
    QCoro::Task<void> update(int count);

    // The badge's text: the count below 100, "99+" from 100 on.
    static QString textFor(int count);

    int pendingCount() const { return m_pendingCount; }
    int sentCount() const { return m_sentCount; }
    bool sending() const { return m_sending; }

private:
    MethodChannel m_channel;
    int m_pendingCount = 0;
    int m_sentCount = 0;
    bool m_sending = false;
};

} // namespace mervanta
