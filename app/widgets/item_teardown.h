#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace mervanta {

// Takes a view apart quietly (QML's singleton "ItemTeardown"). Qt Quick
// unparents the children of an item it destroys, and an item without a
// parent counts as visible unless it is hidden itself: the insides of a
// hidden page (or of a closed popup) turn visible level by level while the
// page goes, each telling assistive technology that it shows, and Qt 6.4's
// accessibility then reaches items already destroyed and crashes. Hidden
// one by one beforehand, nothing changes as they go.
class ItemTeardown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Hides `item`, every item in it and the contents of the popups declared
    // in any of them; call it just before destroying `item`.
    Q_INVOKABLE static void hideAll(QQuickItem* item);
};

} // namespace mervanta
