/*
 * Turns core list snapshots into the row source that the contact list reads. Both implementations
 * map a row index to a contact stream, convert each contact that arrives into a plain
 * ContactSummary and hand it to the row's callback; the subscription they return is the row's hold
 * on that stream. The conversation variant first takes the entry at the index, then follows the
 * contact with that entry's uid, which is why it needs two snapshots and the texts. Callers reach
 * the classes through the two factory functions at the end.
 */
#include "app/contacts/models/contact_row_source.h"

#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/contact_type.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/handles/handle_types.h"
#include "app_localizations.h"
#include "app/utils/conversation_info.h"

namespace mervanta {

namespace {

// Leaves `conversationPreview` unset, since a contact alone has none; the conversation rows fill
// it in afterwards.
ContactSummary contactSummaryOf(const Contact& contact)
{
    ContactSummary summary;
    summary.uid = ContactCalls::uid(contact).toString();
    summary.display = ContactCalls::display(contact);
    summary.nickname = ContactCalls::nickname(contact);
    summary.aliases = ContactCalls::aliases(contact);
    summary.mainAlias = ContactCalls::mainAlias(contact);
    summary.isGroup = ContactCalls::contactType(contact) == ContactType::group;
    return summary;
}

class CoreContactRows : public ContactRowSource {
public:
    explicit CoreContactRows(ContactList snapshot) : m_snapshot(std::move(snapshot)) {}

    int64_t length() const override { return ContactListCalls::length(m_snapshot); }
    StreamSubscription watch(int64_t index, std::function<void(ContactSummary)> onRow) override
    {
        // A failing row keeps its placeholder.
        return ContactListCalls::get(m_snapshot, index)
            .listen([onRow = std::move(onRow)](Contact contact) { onRow(contactSummaryOf(contact)); },
                    [](std::exception_ptr) {});
    }

private:
    ContactList m_snapshot;
};

class CoreConversationRows : public ContactRowSource {
public:
    CoreConversationRows(ConversationList snapshot, ContactList contacts, std::shared_ptr<const AppLocalizations> texts)
        : m_snapshot(std::move(snapshot)), m_contacts(std::move(contacts)), m_texts(std::move(texts))
    {
    }

    int64_t length() const override { return ConversationListCalls::length(m_snapshot); }
    StreamSubscription watch(int64_t index, std::function<void(ContactSummary)> onRow) override
    {
        // The entry is read once, when the row starts watching, so the preview stays fixed for the
        // life of the subscription. Later changes of the contact rebuild the summary around that
        // same text.
        const std::optional<ConversationListEntry> entry = ConversationListCalls::get(m_snapshot, index);
        // An index without an entry gives an empty subscription, and `onRow` is then not called.
        if (!entry)
            return {};
        const QString preview = conversationPreviewText(entry->lastItem, *m_texts);
        // A failing row keeps its placeholder.
        return ContactListCalls::getByUid(m_contacts, entry->uid)
            .listen(
                [onRow = std::move(onRow), preview](Contact contact) {
                    ContactSummary summary = contactSummaryOf(contact);
                    summary.conversationPreview = preview;
                    onRow(std::move(summary));
                },
                [](std::exception_ptr) {});
    }

private:
    ConversationList m_snapshot;
    ContactList m_contacts;
    // Shared, so the texts live as long as the rows that format previews with them.
    std::shared_ptr<const AppLocalizations> m_texts;
};

} // namespace

std::shared_ptr<ContactRowSource> coreConversationRows(const ConversationList& snapshot, const ContactList& contacts,
                                                       std::shared_ptr<const AppLocalizations> texts)
{
    return std::make_shared<CoreConversationRows>(snapshot, contacts, std::move(texts));
}

std::shared_ptr<ContactRowSource> coreContactRows(const ContactList& snapshot)
{
    return std::make_shared<CoreContactRows>(snapshot);
}

} // namespace mervanta
