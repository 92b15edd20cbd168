#include "app/chats/dashboard/models/conversation_row.h"

#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_type.h"

#include <QPointer>

namespace mervanta {

ConversationRow::ConversationRow(Uid uid, QString uidText, Stream<Contact> contacts,
                                 Stream<Conversation> conversations, QObject* parent)
    : QObject(parent), m_uid(std::move(uid)), m_uidText(std::move(uidText))
{
    // A stream's end, with or without an error, keeps what was received.
    const auto keep = [](std::exception_ptr) {};
    QPointer<ConversationRow> self(this);
    m_contactSubscription = contacts.listen(
        [self](Contact contact) {
            if (self)
                self->takeContact(std::move(contact));
        },
        keep);
    m_conversationSubscription = conversations.listen(
        [self](Conversation conversation) {
            if (!self)
                return;
            self->m_conversation = std::move(conversation);
            emit self->conversationChanged();
        },
        keep);
}

ConversationRow::~ConversationRow() = default;

std::optional<ConversationRow::ContactFacts> ConversationRow::factsOf(const Contact& contact)
{
    ContactFacts facts;
    try {
        facts.display = ContactCalls::display(contact);
        facts.nickname = ContactCalls::nickname(contact);
        facts.aliases = ContactCalls::aliases(contact);
        facts.muted = ContactCalls::muted(contact);
        facts.isGroup = ContactCalls::contactType(contact) == ContactType::group;
        facts.sendMessageAllowed = ContactCalls::sendMessageAllowed(contact);
        facts.fingerprint = ContactCalls::fingerprint(contact).value_or(QString());
    } catch (...) {
        return std::nullopt;
    }
    return facts;
}

void ConversationRow::takeContact(Contact contact)
{
    std::optional<ContactFacts> facts = factsOf(contact);
    // A contact whose facts cannot be read is not taken: the row keeps the
    // contact it had.
    if (!facts)
        return;
    m_facts = std::move(*facts);
    m_hasFacts = true;
    m_contact = std::move(contact);
    emit contactChanged();
}

void ConversationRow::seedFacts(ContactFacts facts)
{
    if (m_contact)
        return;
    m_facts = std::move(facts);
    m_hasFacts = true;
    emit contactChanged();
}

bool ConversationRow::matchesSearch(const QString& search) const
{
    if (search.isEmpty())
        return true;
    return m_hasFacts && factsMatch(m_facts, search);
}

bool ConversationRow::factsMatch(const ContactFacts& facts, const QString& search)
{
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    if (facts.display.toLower().contains(needle))
        return true;
    if (facts.nickname && facts.nickname->toLower().contains(needle))
        return true;
    for (const QString& alias : facts.aliases) {
        if (alias.toLower().contains(needle))
            return true;
    }
    return false;
}

} // namespace mervanta

#include "moc_conversation_row.cpp"
