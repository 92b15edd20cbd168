#pragma once

// The state of the two contact cards of the mail screens: the card of a
// favourite contact and the card of a mail address. It gives the header's
// values (name, e-mail address, user name, the avatar's person or contact),
// whether the address is outside the mail address directory, which of the
// entries "New mail", "Open chat" and "Call" are enabled, and runs them:
// each asks the card to close first. A favourite's "New mail" enters the
// contact into the directory; chat and call leave for the contact's
// conversation.

#include "app/mail/engine/mail_directory.h"
#include "app/mail/workspace/engine/mail_open_conversation.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

class MailFavoritesModel;
class MailStore;

// What a contact avatar shows of the contact: {display (the main alias when
// the name is empty), isGroup, fingerprint, sendMessageAllowed}; the last
// two come from the core's snapshot, when the contact has one.
QVariantMap mailAvatarContact(const MailDirectoryContact& contact);

// The contact's aliases for its e-mail address and user name: its aliases,
// or its main alias when it lists none.
QStringList mailContactAliases(const MailDirectoryContact& contact);

class MailContactCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The card shows a favourite contact (its contact avatar), else a mail
    // address (its mail avatar).
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    // The mail avatar's person: {address, displayName, pictureSource}.
    Q_PROPERTY(QVariantMap person READ person NOTIFY changed)
    // The contact avatar's contact: {display, isGroup, fingerprint,
    // sendMessageAllowed}; empty without a contact.
    Q_PROPERTY(QVariantMap contact READ contact NOTIFY changed)
    // The address is absent from the mail address directory.
    Q_PROPERTY(bool notInDirectory READ notInDirectory NOTIFY changed)
    Q_PROPERTY(bool newMailEnabled READ newMailEnabled NOTIFY changed)
    Q_PROPERTY(bool chatEnabled READ chatEnabled NOTIFY changed)
    Q_PROPERTY(bool callEnabled READ callEnabled NOTIFY changed)

public:
    explicit MailContactCardState(QObject* parent = nullptr);
    ~MailContactCardState() override;

    // The shared store by default; tests give their own.
    void setStore(MailStore* store) { m_store = store; }
    // The program's by default (over the engine the card lives in).
    void setLeaveHooks(MailLeaveHooks hooks) { m_hooks = std::move(hooks); }

    bool favorite() const { return m_favorite; }
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString username() const { return m_username; }
    QVariantMap person() const { return m_person; }
    QVariantMap contact() const;
    bool notInDirectory() const { return !m_inDirectory; }
    bool newMailEnabled() const { return m_inDirectory; }
    bool chatEnabled() const { return m_contact.has_value(); }
    bool callEnabled() const { return m_contact.has_value(); }

    // The card of a favourite contact: every entry is enabled.
    void showContact(const MailDirectoryContact& contact);
    // The favourite of this row of the favourites strip.
    Q_INVOKABLE void showFavorite(mervanta::MailFavoritesModel* favorites, int row);
    // The card of a mail address, by what the directory knows of it.
    Q_INVOKABLE void showAddress(const QString& address);

    // The entries; a disabled one does nothing.
    Q_INVOKABLE void newMail();
    Q_INVOKABLE void openChat();
    Q_INVOKABLE void call();

signals:
    void changed();
    // The card closes (before the entry acts).
    void closeRequested();
    // A new mail whose only recipient is this address.
    void composeRequested(const QString& address);

private:
    MailStore& store() const;
    MailLeaveHooks hooks();
    void leave(bool call);

    QPointer<MailStore> m_store;
    std::optional<MailLeaveHooks> m_hooks;
    bool m_favorite = false;
    QString m_address;
    QString m_name;
    QString m_email;
    QString m_username;
    QVariantMap m_person;
    bool m_inDirectory = false;
    std::optional<MailDirectoryContact> m_contact;
};

} // namespace mervanta
