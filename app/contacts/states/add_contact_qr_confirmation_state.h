#pragma once

// The confirmation of a scanned contact card: its rows, and the addition
// by the card's user name (else its e-mail alias). The card's text is not
// signed, so it may name one person and carry another's alias: the
// contact is added only when the alias resolves to the card's own uid;
// otherwise the failure sheet says "Contact not found." and nothing is added.

#include "app/contacts/states/add_contact_screen_state.h"
#include "app/services/add_contact_result.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {

class AppLocalizations;

class AddContactQrConfirmationState : public mervanta::AddContactScreenState {
    // (The base is named in full so the QML type registration finds it.)
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY cardChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY cardChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY cardChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY cardChanged)
    // The text the avatar is built from: the name, or the alias when it is blank.
    Q_PROPERTY(QString avatarLabel READ avatarLabel NOTIFY cardChanged)
    // One row per non-empty field: {field: "name"|"username"|"email", value}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY cardChanged)

public:
    // Resolves the alias and adds its user only when it is `cardUid`.
    using AddCardContact = std::function<QCoro::Task<AddContactResult>(
        QString alias, QString cardUid, const AppLocalizations& localizations, QString screen)>;

    explicit AddContactQrConfirmationState(QObject* parent = nullptr);
    ~AddContactQrConfirmationState() override;

    QString uid() const { return m_uid; }
    void setUid(const QString& uid);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString alias() const { return m_username.isEmpty() ? m_email : m_username; }
    QString avatarLabel() const { return m_name.trimmed().isEmpty() ? alias() : m_name; }
    QVariantList rows() const;

    void setAddCardContact(AddCardContact add) { m_add = std::move(add); }

    // Adds the card's contact; on success the dialog closes.
    Q_INVOKABLE void add();

signals:
    void cardChanged();
    void closeRequested();

private:
    QCoro::Task<void> run();

    QString m_uid;
    QString m_name;
    QString m_username;
    QString m_email;
    AddCardContact m_add;
};

} // namespace mervanta
