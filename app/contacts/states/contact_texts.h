#pragma once

// The catalogue of the engine a contact view lives in, for views that look
// texts up by key: `localizations` follows the engine's language.

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class ContactTexts : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant localizations READ localizations NOTIFY localizationsChanged)

public:
    explicit ContactTexts(QObject* parent = nullptr) : QObject(parent) {}

    QVariant localizations() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void localizationsChanged();
};

} // namespace mervanta
