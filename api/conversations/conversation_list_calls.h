#pragma once

#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/handles/handle_types.h"

#include <cstdint>
#include <optional>

namespace mervanta {

// The operations of a conversation-list snapshot, or of the session's
// write-only list. The list goes first, borrowed.
class ConversationListCalls {
public:
    // Number of entries: rows 0 to length - 1.
    static int64_t length(const ConversationList& list);
    // Total of unread items, for the badges.
    static int64_t unreadTotal(const ConversationList& list);
    // The entry at a row; nothing when the snapshot has none there.
    static std::optional<ConversationListEntry> get(const ConversationList& list, int64_t index);
    // The conversation of a contact or group with a first window of `count`
    // items, then a new snapshot at every change.
    static Stream<Conversation> getByUid(const ConversationList& list, const Uid& uid, int64_t count);
    // The conversation of a contact or group, for sending commands.
    static Stream<Conversation> writeOnlyByUid(const ConversationList& list, const Uid& uid);
};

} // namespace mervanta
