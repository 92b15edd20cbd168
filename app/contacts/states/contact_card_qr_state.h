#pragma once

// The user's own contact card as a QR code: the card text of the own uid,
// the profile's display name and the trimmed user name and e-mail alias,
// once there is a user contact and at least one alias; until then the
// dialog shows "Generating QR Code...".

#include "api/async/stream_subscription.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

class ContactCardQrState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The card text, empty while generating.
    Q_PROPERTY(QString payload READ payload NOTIFY payloadChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY payloadChanged)

public:
    explicit ContactCardQrState(QObject* parent = nullptr);
    ~ContactCardQrState() override;

    // Follows the signed-in session's aliases and user contact.
    Q_INVOKABLE void start();

    void onAliases(const std::optional<QString>& handle, const std::optional<QString>& email);
    void onUserContact(const QString& uid, const std::optional<QString>& displayName);

    QString payload() const;
    bool generating() const { return payload().isEmpty(); }

signals:
    void payloadChanged();

private:
    std::optional<QString> m_username;
    std::optional<QString> m_email;
    std::optional<QString> m_uid;
    std::optional<QString> m_displayName;
    StreamSubscription m_aliases;
    StreamSubscription m_userContact;
};

} // namespace mervanta
