#pragma once

// The suggestion list's height for the views: its entries' height, at
// most the room below the field and at most 280. (Its width comes from the
// recipient row, which knows where the field stands.)

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class MailRecipientGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE qreal listHeight(qreal contentHeight, qreal available) const;
};

} // namespace mervanta
