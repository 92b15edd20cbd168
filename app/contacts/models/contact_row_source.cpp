#include "app/contacts/models/contact_row_source.h"

#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/contact_type.h"
#include "api/handles/handle_types.h"

namespace mervanta {

namespace {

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

} // namespace

std::shared_ptr<ContactRowSource> coreContactRows(const ContactList& snapshot)
{
    return std::make_shared<CoreContactRows>(snapshot);
}

} // namespace mervanta
