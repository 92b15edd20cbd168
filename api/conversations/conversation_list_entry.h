#pragma once

#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"

#include <cstdint>
#include <tuple>

namespace mervanta {

// One row of a conversation-list snapshot, decoded by value.
struct ConversationListEntry {
    // The peer contact or the group.
    Uid uid;
    // The newest item of the conversation, always present.
    ConversationItem lastItem;
    int64_t unreadCount = 0;
    int64_t missedCallCount = 0;
    // A third counter of the core's, carried and compared but never read.
    int64_t otherCount = 0;

    // Something unread: unread messages or missed calls.
    bool hasUnread() const { return unreadCount > 0 || missedCallCount > 0; }

    auto fields() { return std::tie(uid, lastItem, unreadCount, missedCallCount, otherCount); }
    auto fields() const { return std::tie(uid, lastItem, unreadCount, missedCallCount, otherCount); }
    friend bool operator==(const ConversationListEntry&, const ConversationListEntry&) = default;
};

inline size_t qHash(const ConversationListEntry& entry, size_t seed = 0)
{
    return qHashMulti(seed, entry.uid, entry.lastItem, entry.unreadCount, entry.missedCallCount, entry.otherCount);
}

} // namespace mervanta
