#pragma once

// The mail editor toolbar's wheel: a vertical wheel turn over the toolbar
// moves its row of buttons sideways, by the turn's distance in logical
// pixels, clamped to the row's ends. A toolbar that fits its width leaves
// the turn to whatever scrolls around it.

#include <QObject>
#include <QPoint>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace mervanta {

// The row's new offset for a vertical scroll of `delta` logical pixels
// (positive: down, which moves the row towards its end), or none when the
// toolbar does not take the turn: no vertical part, or nothing to scroll.
std::optional<qreal> mailToolbarWheelOffset(qreal offset, qreal minimum, qreal maximum, qreal delta);

// A wheel event's vertical distance in logical pixels: the pixel delta of
// a touchpad when it gives one, else 50 pixels a notch of the wheel;
// positive when scrolling down.
qreal mailWheelDistance(QPoint angleDelta, QPoint pixelDelta);

class MailToolbarScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // Moves `flickable` (contentX, contentWidth, width) for the wheel
    // event's deltas, without animation: true when the toolbar took it.
    Q_INVOKABLE bool wheel(QQuickItem* flickable, QPoint angleDelta, QPoint pixelDelta) const;
};

} // namespace mervanta
