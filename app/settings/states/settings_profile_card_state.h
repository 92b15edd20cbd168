#pragma once

#include "api/async/stream_subscription.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

// The profile card of the settings page: the user's name line and alias
// lines from the user-contact and alias streams of the signed-in session.
// Until the first user contact arrives the card is an empty box.
class SettingsProfileCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)

public:
    explicit SettingsProfileCardState(QObject* parent = nullptr);
    ~SettingsProfileCardState() override;

    // The name line: the display name when there is one, else the main
    // alias (possibly empty).
    static QString nameLine(const std::optional<QString>& displayName, const QString& mainAlias);

    bool loaded() const { return m_loaded; }
    const QString& name() const { return m_name; }
    const QString& handle() const { return m_handle; }
    const QString& email() const { return m_email; }

    // Follows the signed-in session's streams; nothing without a session.
    Q_INVOKABLE void start();
    // What the streams deliver (tests call these directly).
    void onUserContact(const std::optional<QString>& displayName, const QString& mainAlias);
    void onAliases(const std::optional<QString>& handle, const std::optional<QString>& email);

signals:
    void changed();

private:
    bool m_loaded = false;
    QString m_name;
    QString m_handle;
    QString m_email;
    StreamSubscription m_userContact;
    StreamSubscription m_aliases;
};

} // namespace mervanta
