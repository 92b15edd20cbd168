#pragma once

#include "plugin/notify/tray_notifier.h"

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <functional>

namespace messaging {

// Balloons as the desktop's notifications (org.freedesktop.Notifications on
// the session bus): each balloon replaces the one shown before it, carries
// one "default" action, and its activation is the balloon's click. They
// need no tray icon, only a notification server; without one no balloon
// shows. Balloons go to the bus from the calling thread, which waits for
// the server's answer (at most `replyTimeoutMs`) and never for the platform
// thread. Made on the platform thread, which receives the server's signals.
class DesktopNotifications : public QObject, public BalloonPort {
    Q_OBJECT

public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    static constexpr const char* interface = "org.freedesktop.Notifications";
    static constexpr int replyTimeoutMs = 5000;

    // `clicked` runs on the platform thread when the user activates the
    // notification shown last.
    DesktopNotifications(QDBusConnection bus, std::function<void()> clicked, QObject* parent = nullptr);
    ~DesktopNotifications() override;

    bool needsIcon() const override { return false; }
    bool show(const QString& title, const QString& body, const QString& actionLabel) override;
    void hide() override;

    // The server's identifier of the notification shown last (0: none).
    uint32_t current() const { return m_current.load(); }

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    std::function<void()> m_clicked;
    QString m_appName;
    std::atomic<uint32_t> m_current{0};
};

} // namespace messaging
