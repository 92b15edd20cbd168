/*
 * Tracks which conversation and mail thread are on screen and reports them, with the lock state,
 * over one method channel. The setters compare with the stored value first, so a repeated value
 * costs no call. A change of either target goes through sendOpenTargets(), which sends both
 * together, so the receiver never has to merge halves. Those calls are not awaited, while
 * configureTray() hands its call's outcome to the caller. Constructor and destructor keep a list
 * of living services, from which latest() answers.
 */
#include "app/platform/notification_service.h"

#include "api/contacts/uid.h"

#include <QList>
#include <QVariantMap>

#include <algorithm>

namespace mervanta {

namespace {

QVariant textOrNull(const std::optional<QString>& text)
{
    // An absent text becomes an invalid QVariant, so its key stays in the map and says that
    // nothing is open.
    return text ? QVariant(*text) : QVariant();
}

// Runs a channel call that nobody waits for and whose failure does not
// matter.
QCoro::Task<void> ignoringFailure(QCoro::Task<QVariant> call)
{
    // Catching here matters because the callers drop the returned task, so nobody could receive
    // the exception.
    try {
        co_await call;
    } catch (...) {
    }
}

QCoro::Task<void> ignoringResult(QCoro::Task<QVariant> call)
{
    co_await call;
}

} // namespace

namespace notification_service_detail {

// The services alive, oldest first (user-interface thread only).
QList<NotificationService*>& alive()
{
    static QList<NotificationService*> services;
    return services;
}

} // namespace notification_service_detail

NotificationService::NotificationService(MethodChannel channel, UidText uidText, QObject* parent)
    : QObject(parent)
    , m_channel(std::move(channel))
    , m_uidText(std::move(uidText))
{
    notification_service_detail::alive().append(this);
}

NotificationService::~NotificationService()
{
    // Removal by value, not from the end: services may be destroyed in any order, and latest()
    // then falls back to the newest one left.
    notification_service_detail::alive().removeOne(this);
}

NotificationService* NotificationService::latest()
{
    const QList<NotificationService*>& services = notification_service_detail::alive();
    return services.isEmpty() ? nullptr : services.last();
}

NotificationService::UidText NotificationService::coreUidText()
{
    return [](const QString& text) -> std::optional<QString> {
        if (const std::optional<Uid> uid = Uid::parse(text))
            return uid->toString();
        return std::nullopt;
    };
}

QCoro::Task<void> NotificationService::configureTray(const QString& exitLabel, const QString& openLabel)
{
    return ignoringResult(m_channel.invokeMethod(QStringLiteral("configureTray"),
                                                 QVariantMap{{QStringLiteral("tooltip"), QStringLiteral("Mervanta")},
                                                             {QStringLiteral("open"), openLabel},
                                                             {QStringLiteral("exit"), exitLabel}}));
}

std::optional<QString> NotificationService::conversationOf(const QString& location, const UidText& uidText)
{
    // The path is the location without its query or fragment.
    const auto end = std::find_if(location.cbegin(), location.cend(),
                                  [](QChar c) { return c == QLatin1Char('?') || c == QLatin1Char('#'); });
    const QString path = location.left(end - location.cbegin());
    // Empty parts are dropped, so the leading slash makes no segment. "/conversations/<uid>?tab=1"
    // gives two segments and matches; "/conversations/<uid>/info" gives three and does not.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() != 2 || segments[0] != QLatin1String("conversations"))
        return std::nullopt;
    return uidText(segments[1]);
}

void NotificationService::applyLocation(const QString& location)
{
    // Nothing is open at first, so a first location that shows no conversation sends nothing.
    const std::optional<QString> open = conversationOf(location, m_uidText);
    if (open == m_openConversation)
        return;
    m_openConversation = open;
    sendOpenTargets();
}

void NotificationService::setOpenEmailThread(const std::optional<QString>& threadId)
{
    if (threadId == m_openEmailThread)
        return;
    m_openEmailThread = threadId;
    sendOpenTargets();
}

void NotificationService::clearOpenEmailThread(const QString& threadId)
{
    // The comparison keeps a view that closes late from clearing a thread opened after its own.
    if (m_openEmailThread == threadId)
        setOpenEmailThread(std::nullopt);
}

void NotificationService::setLocked(bool locked)
{
    // Before the first call m_locked is empty and equals neither value, so even an initial false
    // is sent.
    if (m_locked == locked)
        return;
    m_locked = locked;
    ignoringFailure(m_channel.invokeMethod(QStringLiteral("setLocked"), locked));
}

void NotificationService::sendOpenTargets()
{
    ignoringFailure(m_channel.invokeMethod(QStringLiteral("setOpenTargets"),
                                           QVariantMap{{QStringLiteral("conversation"), textOrNull(m_openConversation)},
                                                       {QStringLiteral("email"), textOrNull(m_openEmailThread)}}));
}

} // namespace mervanta

#include "moc_notification_service.cpp"
