#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The emoji panel's cells (a fixed list of 1,658 entries in Unicode's group
// order, some repeated) and its height for a window.
class EmojiKeyboardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList emoji READ emoji CONSTANT)

public:
    explicit EmojiKeyboardState(QObject* parent = nullptr) : QObject(parent) {}

    // Read once from the application's resources.
    static const QStringList& entries();
    QStringList emoji() const { return entries(); }

    // A fixed height wins. In portrait 0.35 of the window's height within
    // 250..300; in landscape 0.4 of it, at least 150 and at most the height
    // less the insets less 100 (150 where that leaves less).
    Q_INVOKABLE static qreal panelHeight(qreal windowWidth, qreal windowHeight, qreal topInset = 0,
                                         qreal bottomInset = 0, qreal fixedHeight = -1);
};

} // namespace mervanta
