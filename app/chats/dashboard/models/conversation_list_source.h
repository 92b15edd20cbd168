#pragma once

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/handles/handle_types.h"
#include "app/chats/dashboard/models/conversation_row.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

// One conversation-list snapshot as the dashboard's list reads it: its
// length, the entry at a row, and per uid the two streams a row follows and
// a single reading of the peer's names for the search. The core's snapshot
// is one implementation; tests and the benchmark give their own.
class ConversationListSource {
public:
    virtual ~ConversationListSource() = default;

    virtual int64_t length() const = 0;
    // Nothing past the end, or when the snapshot can no longer be read.
    virtual std::optional<ConversationListEntry> entry(int64_t index) const = 0;
    virtual QString uidText(const Uid& uid) const { return uid.toString(); }
    virtual Stream<Contact> contact(const Uid& uid) const = 0;
    virtual Stream<Conversation> conversation(const Uid& uid) const = 0;
    // Calls `onFacts` once: with the contact's facts as they are now, or
    // with nothing when the contact cannot be read. The stream it reads may
    // be let go as soon as it has answered.
    using OnFacts = std::function<void(std::optional<ConversationRow::ContactFacts>)>;
    virtual StreamSubscription readFacts(const Uid& uid, OnFacts onFacts) const;
};

// The streams of the core behind a conversation-list snapshot.
struct ConversationListStreams {
    std::function<Stream<Contact>(const Uid&)> contact;
    std::function<Stream<Conversation>(const ConversationList&, const Uid&)> conversation;
    // The text form of a uid; the core's own when not given.
    std::function<QString(const Uid&)> uidText;
};

// A core conversation-list snapshot (ConversationList.length and .get, the
// peer's contact and the conversation of a uid).
std::shared_ptr<ConversationListSource> coreConversationList(ConversationList snapshot,
                                                              ConversationListStreams streams);

} // namespace mervanta
