/*
 * Draws a seek bar and turns pointer positions into seek requests. Position and total combine into
 * a progress from 0 to 1, which paint maps onto the track; fractionAt does the reverse for the
 * pointer. The bar never moves itself: a press or drag only emits seekRequested, and the knob
 * follows once a new position is set.
 */
#include "app/chats/voice/states/audio_seek_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace mervanta {

AudioSeekBar::AudioSeekBar(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(180, 24);
    // Quick items accept no mouse buttons by default, so without this the handlers below would not
    // be called.
    setAcceptedMouseButtons(Qt::LeftButton);
}

void AudioSeekBar::setPosition(qreal position)
{
    if (qFuzzyCompare(position, m_position))
        return;
    // Taken before the assignment, so that the old and new progress can be compared.
    const qreal before = progress();
    m_position = position;
    emit positionChanged();
    // qFuzzyCompare is relative and useless around 0, so both sides are shifted to 1..2. Going
    // from 5000 to 6000 with a total of 5000 leaves progress at 1: the position is announced but
    // nothing is repainted.
    if (!qFuzzyCompare(before + 1, progress() + 1)) {
        emit progressChanged();
        update();
    }
}

void AudioSeekBar::setTotal(qreal total)
{
    if (qFuzzyCompare(total, m_total))
        return;
    const qreal before = progress();
    m_total = total;
    emit totalChanged();
    if (!qFuzzyCompare(before + 1, progress() + 1)) {
        emit progressChanged();
        update();
    }
}

void AudioSeekBar::setSeekEnabled(bool enabled)
{
    if (enabled == m_seekEnabled)
        return;
    m_seekEnabled = enabled;
    emit seekEnabledChanged();
}

void AudioSeekBar::setActiveColor(const QColor& color)
{
    if (color == m_active)
        return;
    m_active = color;
    emit colorsChanged();
    update();
}

void AudioSeekBar::setInactiveColor(const QColor& color)
{
    if (color == m_inactive)
        return;
    m_inactive = color;
    emit colorsChanged();
    update();
}

qreal AudioSeekBar::progress() const
{
    if (m_total <= 0)
        return 0;
    return std::clamp(m_position / m_total, 0.0, 1.0);
}

qreal AudioSeekBar::fractionAt(qreal x, qreal width)
{
    const qreal track = width - 2 * inset;
    if (track <= 0)
        return 0;
    // At width 180 the track is 168 long: x = 90 gives 84 / 168 = 0.5, and x = 2 lies before the
    // track and gives 0.
    return std::clamp((x - inset) / track, 0.0, 1.0);
}

void AudioSeekBar::paint(QPainter* painter)
{
    const qreal y = height() / 2;
    const qreal x0 = inset;
    // Keeps the track from running backwards when the bar is narrower than both insets.
    const qreal x1 = std::max(x0, width() - inset);
    const qreal end = x0 + (x1 - x0) * progress();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_inactive, 2, Qt::SolidLine, Qt::RoundCap);
    painter->setPen(pen);
    painter->drawLine(QPointF(x0, y), QPointF(x1, y));
    pen.setColor(m_active);
    painter->setPen(pen);
    // Drawn over the full inactive line, so the order matters. At width 180 and progress 0.25 the
    // played part ends at 6 + 168 × 0.25 = 48.
    painter->drawLine(QPointF(x0, y), QPointF(end, y));
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_active);
    painter->drawEllipse(QPointF(end, y), knobRadius, knobRadius);
}

void AudioSeekBar::report(qreal x)
{
    emit seekRequested(fractionAt(x, width()) * m_total);
}

void AudioSeekBar::mousePressEvent(QMouseEvent* event)
{
    if (!m_seekEnabled) {
        // An ignored press is offered to the items beneath, and this item gets no drag from it.
        event->ignore();
        return;
    }
    event->accept();
    report(event->position().x());
}

void AudioSeekBar::mouseMoveEvent(QMouseEvent* event)
{
    // Covers seeking being disabled in the middle of a drag.
    if (!m_seekEnabled)
        return;
    report(event->position().x());
}

void AudioSeekBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Reports nothing, because the press and the moves have already done so.
    event->accept();
}

} // namespace mervanta

#include "moc_audio_seek_bar.cpp"
