/*
 * Shows a desktop notification through the D-Bus notification server, replaces or closes it, and
 * reports a click on it. show sends its call without waiting; the reply is handled on the object's
 * own thread, where notifyAnswered stores the id that later replacements, closes and click checks
 * use. Each show takes a sequence number, so a reply that arrives after a hide or a newer show is
 * recognised as stale. The mutex guards the id and these counters, because show may run on another
 * thread.
 */
#include "plugin/notify/desktop_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace messaging {

namespace {

// The action key that notification servers invoke when the notification itself is clicked.
const QString defaultAction = QStringLiteral("default");

QDBusMessage serverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(DesktopNotifications::service),
                                          QString::fromLatin1(DesktopNotifications::path),
                                          QString::fromLatin1(DesktopNotifications::interface), method);
}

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
    if (!m_bus.isConnected())
        return;
    // Whether a server is there now (the bus itself answers at once), and
    // whenever one comes or goes.
    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(service), m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &DesktopNotifications::serverAppeared);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &DesktopNotifications::serverGone);
    // The watcher reports only changes, so a server that is already running must be looked up
    // here. Watching starts first so that one appearing in between is not missed; a second
    // serverAppeared does no harm.
    if (const QDBusConnectionInterface* bus = m_bus.interface();
        bus != nullptr && bus->isServiceRegistered(QString::fromLatin1(service)).value())
        serverAppeared();
}

DesktopNotifications::~DesktopNotifications()
{
    m_bus.disconnect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                     QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    m_bus.disconnect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                     QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifications::serverAppeared()
{
    m_serverPresent.store(true);
    askCapabilities();
}

void DesktopNotifications::serverGone()
{
    // From here on show returns false, until serverAppeared sets the flag again.
    m_serverPresent.store(false);
}

void DesktopNotifications::askCapabilities()
{
    if (m_capabilitiesAsked)
        return;
    // Set before the answer comes, so another serverAppeared in the meantime does not send a
    // second request.
    m_capabilitiesAsked = true;
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(serverCall(QStringLiteral("GetCapabilities")),
                                                             replyTimeoutMs),
                                             this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        const QDBusPendingReply<QStringList> reply = *answered;
        // Without an answer the body stays escaped.
        if (reply.isValid())
            m_bodyMarkup.store(reply.value().contains(QStringLiteral("body-markup")));
        answered->deleteLater();
    });
}

QString DesktopNotifications::bodyFor(const QString& text, bool markup)
{
    // A server without markup support shows the body literally, so escapes would become visible to
    // the user.
    if (!markup)
        return text;
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the original characters, so the ampersand of an inserted escape is not escaped
    // again: "a<b" becomes "a&lt;b".
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

uint32_t DesktopNotifications::current() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

bool DesktopNotifications::show(const QString& title, const QString& body, const QString& actionLabel)
{
    if (!m_bus.isConnected() || !m_serverPresent.load())
        return false;
    uint64_t sequence = 0;
    uint32_t replaces = 0;
    {
        // The number and the id are taken under one lock, so they belong together. The id is 0
        // when nothing is shown or no earlier reply has come yet, and 0 asks the server for a new
        // notification.
        std::lock_guard lock(m_mutex);
        sequence = ++m_sent;
        replaces = m_current;
    }
    QDBusMessage notify = serverCall(QStringLiteral("Notify"));
    // The order and D-Bus types of these arguments are fixed by the Notify method, hence the
    // explicit uint and int. The -1 leaves the display time to the server.
    notify << m_appName << uint(replaces) << QString() << title << bodyFor(body, m_bodyMarkup.load())
           << QStringList{defaultAction, actionLabel} << QVariantMap() << int(-1);
    // The call leaves from this thread; its answer is taken on this object's
    // thread, by a watcher made there as this object's child, so that it
    // goes when answered or with this object, whichever comes first.
    const QDBusPendingCall pending = m_bus.asyncCall(notify, replyTimeoutMs);
    // Copies of a pending call share one reply, so the queued copy loses nothing if the answer
    // arrives first.
    if (QThread::currentThread() == thread())
        watchNotify(sequence, pending);
    else
        QMetaObject::invokeMethod(
            this, [this, sequence, pending] { watchNotify(sequence, pending); }, Qt::QueuedConnection);
    // True means that the call was sent, not that the server accepted it; an error reply is only
    // seen in notifyAnswered.
    return true;
}

void DesktopNotifications::watchNotify(uint64_t sequence, const QDBusPendingCall& pending)
{
    // A call answered already emits finished once the event loop runs.
    auto* call = new QDBusPendingCallWatcher(pending, this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, sequence](QDBusPendingCallWatcher* answered) { notifyAnswered(sequence, answered); });
}

void DesktopNotifications::notifyAnswered(uint64_t sequence, QDBusPendingCallWatcher* call)
{
    const QDBusPendingReply<uint> reply = *call;
    // Deferred because `call` is the sender of the signal being handled and must outlive this
    // slot.
    call->deleteLater();
    if (!reply.isValid() || reply.value() == 0)
        return;
    const uint32_t id = reply.value();
    bool stale = false;
    {
        std::lock_guard lock(m_mutex);
        // Taken away, or replaced by a later balloon, before the server
        // answered: it goes now.
        stale = sequence <= m_hiddenUpTo || sequence < m_sent;
        if (!stale)
            m_current = id;
        else if (m_current == id)
            stale = false;
    }
    // Done after the lock is released, so no bus call is made while the mutex is held.
    if (stale)
        close(id);
}

void DesktopNotifications::hide()
{
    uint32_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        // Covers shows whose reply is still on its way: with m_sent at 3, replies up to 3 close
        // their notification on arrival, while show 4 is unaffected.
        m_hiddenUpTo = m_sent;
        // Reading and clearing in one locked step keeps a second hide from closing the same id
        // again.
        id = std::exchange(m_current, 0);
    }
    if (id != 0)
        close(id);
}

void DesktopNotifications::close(uint32_t id)
{
    if (!m_bus.isConnected())
        return;
    // Nothing waits for the server's answer.
    QDBusMessage close = serverCall(QStringLiteral("CloseNotification"));
    close << uint(id);
    m_bus.send(close);
}

void DesktopNotifications::actionInvoked(uint id, const QString& action)
{
    // The server's signals can concern other programs' notifications, so the id must match. Zero
    // is refused first because current() is also 0 when nothing is shown.
    if (id == 0 || id != current() || action != defaultAction)
        return;
    // current() has released the mutex by now, so the callback may call show or hide.
    if (m_clicked)
        m_clicked();
}

void DesktopNotifications::notificationClosed(uint id, uint reason)
{
    (void)reason;
    // Closed by the user or expired: the next balloon is a new notification.
    std::lock_guard lock(m_mutex);
    // The comparison keeps the closing of an older or foreign notification from clearing the id of
    // the one on screen.
    if (m_current == id)
        m_current = 0;
}

} // namespace messaging

#include "moc_desktop_notifications.cpp"
