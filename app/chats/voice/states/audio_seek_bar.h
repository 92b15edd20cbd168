#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The seek bar of audio playback: a 2 px track on the centre line from 6 px
// after the left edge to 6 px before the right one, the played part in the
// active colour and a knob of radius 6 at its end. 180 × 24 unless laid out
// otherwise. While seeking is enabled, every press and move reports the
// point under the pointer as milliseconds of the total.
class AudioSeekBar : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(qreal total READ total WRITE setTotal NOTIFY totalChanged)
    Q_PROPERTY(bool seekEnabled READ seekEnabled WRITE setSeekEnabled NOTIFY seekEnabledChanged)
    Q_PROPERTY(QColor activeColor READ activeColor WRITE setActiveColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor inactiveColor READ inactiveColor WRITE setInactiveColor NOTIFY colorsChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)

public:
    static constexpr qreal inset = 6;
    static constexpr qreal knobRadius = 6;

    explicit AudioSeekBar(QQuickItem* parent = nullptr);

    qreal position() const { return m_position; }
    void setPosition(qreal position);
    qreal total() const { return m_total; }
    void setTotal(qreal total);
    bool seekEnabled() const { return m_seekEnabled; }
    void setSeekEnabled(bool enabled);
    QColor activeColor() const { return m_active; }
    void setActiveColor(const QColor& color);
    QColor inactiveColor() const { return m_inactive; }
    void setInactiveColor(const QColor& color);
    // position / total, clamped to 0..1; 0 without a total.
    qreal progress() const;

    // Where along the track a point at `x` lies, 0..1. A bar 12 px wide or
    // narrower has no track: every point is 0.
    static qreal fractionAt(qreal x, qreal width);

    void paint(QPainter* painter) override;

signals:
    void positionChanged();
    void totalChanged();
    void seekEnabledChanged();
    void colorsChanged();
    void progressChanged();
    // The user asked for this position.
    void seekRequested(qreal ms);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void report(qreal x);

    qreal m_position = 0;
    qreal m_total = 1;
    bool m_seekEnabled = false;
    QColor m_active = Qt::white;
    QColor m_inactive = QColor(255, 255, 255, 64);
};

} // namespace mervanta
