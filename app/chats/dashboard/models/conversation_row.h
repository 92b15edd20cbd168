#pragma once

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

// What one conversation row follows of one conversation: the peer's contact
// and the conversation snapshot, each from a stream opened once when the row
// is made. A row belongs to one uid for its whole life, so everything it
// delivers is that uid's: a selection taken from it never pairs one uid with
// another peer's conversation. A stream that ends (with an error or not)
// leaves the row with what it had received last. The contact's facts are
// read once per delivered contact.
class ConversationRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversations dashboard")
    Q_PROPERTY(QString uid READ uid CONSTANT)
    Q_PROPERTY(bool hasContact READ hasContact NOTIFY contactChanged)
    // The contact's facts are known: from the contact, or read for a search
    // before the row was made.
    Q_PROPERTY(bool hasFacts READ hasFacts NOTIFY contactChanged)
    Q_PROPERTY(bool hasConversation READ hasConversation NOTIFY conversationChanged)
    // The nickname when the contact has one, else its display name.
    Q_PROPERTY(QString title READ title NOTIFY contactChanged)
    Q_PROPERTY(QString display READ display NOTIFY contactChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY contactChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY contactChanged)
    Q_PROPERTY(bool sendMessageAllowed READ sendMessageAllowed NOTIFY contactChanged)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY contactChanged)

public:
    // The contact's facts as the row shows and searches them.
    struct ContactFacts {
        QString display;
        std::optional<QString> nickname;
        QStringList aliases;
        bool muted = false;
        bool isGroup = false;
        bool sendMessageAllowed = true;
        QString fingerprint;
    };

    // Listens to both streams at once; `uidText` is the uid's text form.
    ConversationRow(Uid uid, QString uidText, Stream<Contact> contacts, Stream<Conversation> conversations,
                    QObject* parent = nullptr);
    ~ConversationRow() override;

    const Uid& uidValue() const { return m_uid; }
    const QString& uid() const { return m_uidText; }
    bool hasContact() const { return m_contact.has_value(); }
    bool hasFacts() const { return m_hasFacts; }
    bool hasConversation() const { return m_conversation.has_value(); }
    const std::optional<Contact>& contact() const { return m_contact; }
    const std::optional<Conversation>& conversation() const { return m_conversation; }
    const ContactFacts& facts() const { return m_facts; }

    QString title() const { return m_facts.nickname.value_or(m_facts.display); }
    const QString& display() const { return m_facts.display; }
    bool muted() const { return m_facts.muted; }
    bool isGroup() const { return m_facts.isGroup; }
    bool sendMessageAllowed() const { return m_facts.sendMessageAllowed; }
    const QString& fingerprint() const { return m_facts.fingerprint; }

    // Facts read before the row was made, shown until the contact arrives;
    // nothing once it has.
    void seedFacts(ContactFacts facts);
    // A contact's facts; nothing when they cannot be read (the session
    // ended under it).
    static std::optional<ContactFacts> factsOf(const Contact& contact);

    // Whether the contact matches a search text: every contact matches an
    // empty one; otherwise the text, lower-cased but not trimmed, is found
    // in the lower-cased display name, nickname or one of the aliases. A
    // row without facts matches nothing but the empty text.
    bool matchesSearch(const QString& search) const;
    static bool factsMatch(const ContactFacts& facts, const QString& search);

signals:
    void contactChanged();
    void conversationChanged();

private:
    void takeContact(Contact contact);

    Uid m_uid;
    QString m_uidText;
    std::optional<Contact> m_contact;
    std::optional<Conversation> m_conversation;
    ContactFacts m_facts;
    bool m_hasFacts = false;
    StreamSubscription m_contactSubscription;
    StreamSubscription m_conversationSubscription;
};

} // namespace mervanta
