#include "plugin/notify/desktop_notifications.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

namespace messaging {

namespace {

const QString defaultAction = QStringLiteral("default");

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, std::function<void()> clicked, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_clicked(std::move(clicked))
    , m_appName(QGuiApplication::applicationDisplayName())
{
    // Only the notification server's own signals count (the bus tells its
    // sender, not a name anyone could claim in a signal).
    m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                  QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                  QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications()
{
    m_bus.disconnect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                     QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.disconnect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                     QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotifications::show(const QString& title, const QString& body, const QString& actionLabel)
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                         QString::fromLatin1(interface), QStringLiteral("Notify"));
    notify << m_appName << uint(m_current.load()) << QString() << title << body
           << QStringList{defaultAction, actionLabel} << QVariantMap() << int(-1);
    const QDBusMessage reply = m_bus.call(notify, QDBus::Block, replyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return false;
    bool ok = false;
    const uint id = reply.arguments().constFirst().toUInt(&ok);
    if (!ok || id == 0)
        return false;
    m_current.store(id);
    return true;
}

void DesktopNotifications::hide()
{
    const uint32_t id = m_current.exchange(0);
    if (id == 0 || !m_bus.isConnected())
        return;
    // Nothing waits for the server's answer.
    QDBusMessage close = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                        QString::fromLatin1(interface),
                                                        QStringLiteral("CloseNotification"));
    close << uint(id);
    m_bus.send(close);
}

void DesktopNotifications::actionInvoked(uint id, const QString& action)
{
    if (id == 0 || id != m_current.load() || action != defaultAction)
        return;
    if (m_clicked)
        m_clicked();
}

void DesktopNotifications::notificationClosed(uint id, uint reason)
{
    (void)reason;
    // Closed by the user or expired: the next balloon is a new notification.
    uint32_t expected = id;
    m_current.compare_exchange_strong(expected, 0);
}

} // namespace messaging

#include "moc_desktop_notifications.cpp"
