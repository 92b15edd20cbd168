/*
 * Turns a wheel event into a sideways move in three steps: the distance in pixels, the clamped
 * offset, then the write to contentX.
 */
#include "app/mail/editor/states/mail_toolbar_scroll.h"

#include <QQuickItem>

#include <algorithm>

namespace mervanta {

std::optional<qreal> mailToolbarWheelOffset(qreal offset, qreal minimum, qreal maximum, qreal delta)
{
    // Written as a negation so that a NaN bound also counts as nothing to scroll.
    if (delta == 0 || !(maximum > minimum))
        return std::nullopt;
    return std::clamp(offset + delta, minimum, maximum);
}

qreal mailWheelDistance(QPoint angleDelta, QPoint pixelDelta)
{
    // Qt gives a turn down as negative y, hence the minus signs: -120 becomes 50.
    if (pixelDelta.y() != 0)
        return -pixelDelta.y();
    // A notch is 120 eighths of a degree.
    return -angleDelta.y() * 50.0 / 120.0;
}

bool MailToolbarScroll::wheel(QQuickItem* flickable, QPoint angleDelta, QPoint pixelDelta) const
{
    if (!flickable)
        return false;
    const qreal maximum = flickable->property("contentWidth").toReal() - flickable->width();
    const std::optional<qreal> offset = mailToolbarWheelOffset(
        flickable->property("contentX").toReal(), 0, maximum, mailWheelDistance(angleDelta, pixelDelta));
    if (!offset)
        return false;
    // At an end the offset may stay the same, and the turn still counts as taken.
    flickable->setProperty("contentX", *offset);
    return true;
}

} // namespace mervanta

#include "moc_mail_toolbar_scroll.cpp"
