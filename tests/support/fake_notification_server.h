#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace mervanta::test {

// A desktop notification server of the test's own (org.freedesktop.
// Notifications) on a bus the test names: it records each notification,
// closes them when asked, and plays the user: invoke() activates one
// notification's action. It answers on a thread of its own, so a test
// whose own thread waits for an answer gets one.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        uint id = 0;
        uint replaces = 0;
        QString app;
        QString summary;
        QString body;
        QStringList actions;
        bool open = true;
    };

    // Registers on `address` under the connection name `connectionName`;
    // registered() tells whether the service name was taken.
    FakeNotificationServer(const QString& address, const QString& connectionName)
        : m_connectionName(connectionName)
        , m_home(QThread::currentThread())
    {
        // Registered before it moves: the bus's relay of its signals is a
        // child of it and moves with it.
        QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
        m_registered = bus.isConnected() &&
                       bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                       bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
        moveToThread(&m_thread);
        m_thread.start();
    }

    ~FakeNotificationServer() override
    {
        // Taken off the bus on its own thread, then back to the thread that
        // made it, where it is destroyed.
        QThread* home = m_home;
        QMetaObject::invokeMethod(
            this,
            [this, home] {
                QDBusConnection bus(m_connectionName);
                bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
                bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
                moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_thread.quit();
        m_thread.wait();
    }

    bool registered() const { return m_registered; }

    std::vector<Notification> notifications() const
    {
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }
    std::vector<Notification> openNotifications() const
    {
        std::vector<Notification> open;
        for (const Notification& notification : notifications())
            if (notification.open)
                open.push_back(notification);
        return open;
    }
    int notifyCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_notifyCalls;
    }
    // What each Notify call asked to show, in order (a notification that
    // replaced another keeps only its latest texts in notifications()).
    std::vector<Notification> shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    int capabilityCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_capabilityCalls;
    }
    // What GetCapabilities answers from now on.
    void setCapabilities(const QStringList& capabilities)
    {
        std::lock_guard lock(m_mutex);
        m_capabilities = capabilities;
    }
    // A slow server: while held, Notify answers nothing (its call waits).
    void holdNotify(bool held)
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_released.notify_all();
    }
    std::vector<uint> closeCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_closeCalls;
    }

    // The user activates `action` of the notification `id`; as desktop
    // servers do, the notification closes afterwards (reason 2).
    void invoke(uint id, const QString& action = QStringLiteral("default"))
    {
        QMetaObject::invokeMethod(this, [this, id, action] {
            emit ActionInvoked(id, action);
            close(id, 2);
        });
    }

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        (void)icon;
        (void)hints;
        (void)timeout;
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [this] { return !m_held; });
        ++m_notifyCalls;
        m_shown.push_back({0, replaces, app, summary, body, actions, true});
        for (Notification& notification : m_notifications) {
            if (replaces != 0 && notification.id == replaces && notification.open) {
                notification = {replaces, replaces, app, summary, body, actions, true};
                return replaces;
            }
        }
        const uint id = ++m_lastId;
        m_notifications.push_back({id, replaces, app, summary, body, actions, true});
        return id;
    }

    void CloseNotification(uint id)
    {
        {
            std::lock_guard lock(m_mutex);
            m_closeCalls.push_back(id);
        }
        close(id, 3);
    }

    QStringList GetCapabilities()
    {
        std::lock_guard lock(m_mutex);
        ++m_capabilityCalls;
        return m_capabilities;
    }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    void close(uint id, uint reason)
    {
        bool closed = false;
        {
            std::lock_guard lock(m_mutex);
            for (Notification& notification : m_notifications) {
                if (notification.id == id && notification.open) {
                    notification.open = false;
                    closed = true;
                }
            }
        }
        if (closed)
            emit NotificationClosed(id, reason);
    }

    QString m_connectionName;
    QThread* m_home;
    QThread m_thread;
    bool m_registered = false;
    mutable std::mutex m_mutex;
    std::vector<Notification> m_notifications;
    std::vector<uint> m_closeCalls;
    std::vector<Notification> m_shown;
    QStringList m_capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    uint m_lastId = 0;
    int m_notifyCalls = 0;
    int m_capabilityCalls = 0;
    bool m_held = false;
    std::condition_variable m_released;
};

} // namespace mervanta::test
