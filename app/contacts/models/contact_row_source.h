#pragma once

// One contact-list snapshot as the dashboard's list reads it: its length,
// and each row's contact as a stream that a built row subscribes and a row
// that goes cancels. The core's snapshot is one implementation; tests and
// the benchmark give their own.

#include "api/async/stream_subscription.h"
#include "api/handles/handle_types.h"
#include "app/contacts/engine/contact_summary.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace mervanta {

class AppLocalizations;

class ContactRowSource {
public:
    virtual ~ContactRowSource() = default;

    virtual int64_t length() const = 0;
    // Calls `onRow` with the row's contact, then again at each change, until
    // the subscription goes.
    virtual StreamSubscription watch(int64_t index, std::function<void(ContactSummary)> onRow) = 0;
};

// The rows of a core contact-list snapshot (ContactList.get per row).
std::shared_ptr<ContactRowSource> coreContactRows(const ContactList& snapshot);
// The rows of a conversation-list snapshot (the picker's Chats tab): each
// row reads its entry (ConversationList.get) and follows the peer's contact
// on `contacts` (ContactList.getByUid), with the preview of the
// conversation's last item in `texts`.
std::shared_ptr<ContactRowSource> coreConversationRows(const ConversationList& snapshot, const ContactList& contacts,
                                                       std::shared_ptr<const AppLocalizations> texts);

} // namespace mervanta
