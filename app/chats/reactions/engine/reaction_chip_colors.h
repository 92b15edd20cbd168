#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The colours of a reaction chip.
class ReactionChipColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ReactionChipColors(QObject* parent = nullptr) : QObject(parent) {}

    // The colour with its HSL lightness raised by `amount`, clamped to 0..1.
    Q_INVOKABLE static QColor lighten(const QColor& color, double amount);
    // A selected chip's fill: the primary at alpha 90 over the base in the
    // dark theme, the primary lightened by 0.42 in the light one.
    Q_INVOKABLE static QColor accent(const QColor& primary, const QColor& base, bool dark);
    // Text on the accent: white on a dark accent, else the on-surface colour.
    Q_INVOKABLE static QColor onAccent(const QColor& accent, const QColor& onSurface);
};

} // namespace mervanta
