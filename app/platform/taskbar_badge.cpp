/*
 * Sends the unread count as a drawn badge, one call at a time. update() stores the count, and the
 * first caller loops until the sent count has caught up with it.
 */
#include "app/platform/taskbar_badge.h"

#include "app/platform/badge_image.h"

#include <QPointer>
#include <QVariantMap>

namespace mervanta {

namespace {

// The call that shows `value` (0 or less: the call that removes the badge).
// Built outside the coroutine: g++ 12 cannot compile text literals of this
// form inside one.
QCoro::Task<QVariant> badgeCall(const MethodChannel& channel, int value)
{
    if (value <= 0)
        return channel.invokeMethod(QStringLiteral("clear"));
    const QString text = TaskbarBadge::textFor(value);
    return channel.invokeMethod(QStringLiteral("set"),
                                QVariantMap{{QStringLiteral("width"), BadgeImage::size},
                                            {QStringLiteral("height"), BadgeImage::size},
                                            {QStringLiteral("pixels"), BadgeImage::rgbaPixels(text)},
                                            {QStringLiteral("description"), text}});
}

} // namespace

TaskbarBadge::TaskbarBadge(MethodChannel channel, QObject* parent) : QObject(parent), m_channel(std::move(channel)) {}

QString TaskbarBadge::textFor(int count)
{
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QCoro::Task<void> TaskbarBadge::update(int count)
{
    // Stored before the check, so a running loop sees it. If 4 and then 5 arrive while 3 is being
    // sent, the loop sends 5 next and skips 4.
    m_pendingCount = count;
    if (m_sending)
        co_return;
    m_sending = true;
    // The badge may be destroyed during the wait, so members are touched afterwards only if this
    // is still set.
    const QPointer<TaskbarBadge> self(this);
    for (;;) {
        const int value = m_pendingCount;
        if (value == m_sentCount)
            break;
        try {
            co_await badgeCall(m_channel, value);
        } catch (...) {
            if (!self)
                co_return;
            // m_sentCount keeps its old value, so a later update with the same count is sent
            // again.
            break;
        }
        if (!self)
            co_return;
        m_sentCount = value;
    }
    m_sending = false;
}

} // namespace mervanta

#include "moc_taskbar_badge.cpp"
