#pragma once

#include "plugin/notify/tray_notifier.h"

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class QDBusPendingCall;
class QDBusPendingCallWatcher;

namespace messaging {

// Balloons as the desktop's notifications (org.freedesktop.Notifications on
// the session bus): each balloon replaces the one shown before it, carries
// one "default" action, and its activation is the balloon's click. They
// need no tray icon, only a notification server; without one no balloon
// shows. A balloon goes to the bus from the calling thread without waiting
// for the server: its answer (the notification's identifier) comes to the
// platform thread, which also receives the server's signals. The server's
// capabilities are asked once; where it renders markup in the body, "&",
// "<" and ">" of a body are sent as entities, so that a peer's text shows as
// the text it is (until the server has answered, they are sent so too).
// Made on the platform thread.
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
    // Sends the balloon and returns without waiting; false when there is no
    // bus or no notification server on it.
    bool show(const QString& title, const QString& body, const QString& actionLabel) override;
    void hide() override;

    // The server's identifier of the notification shown last (0: none, or
    // not answered yet).
    uint32_t current() const;
    // Whether the server said it renders markup in the body (until it has
    // answered: true).
    bool bodyMarkup() const { return m_bodyMarkup.load(); }
    // The body as it is sent to a server that renders markup or not.
    static QString bodyFor(const QString& text, bool markup);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);
    void serverAppeared();
    void serverGone();

private:
    void askCapabilities();
    void watchNotify(uint64_t sequence, const QDBusPendingCall& pending);
    void notifyAnswered(uint64_t sequence, QDBusPendingCallWatcher* call);
    void close(uint32_t id);

    QDBusConnection m_bus;
    std::function<void()> m_clicked;
    QString m_appName;
    std::atomic<bool> m_serverPresent{false};
    std::atomic<bool> m_bodyMarkup{true};
    bool m_capabilitiesAsked = false;
    mutable std::mutex m_mutex;
    uint32_t m_current = 0;
    // Balloons sent so far, and how many of them a hide took away.
    uint64_t m_sent = 0;
    uint64_t m_hiddenUpTo = 0;
};

} // namespace messaging
