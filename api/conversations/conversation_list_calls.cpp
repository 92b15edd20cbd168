/*
 * Forwards conversation-list operations to the core. Totals and rows are read synchronously from
 * the snapshot, while a conversation itself arrives through a stream, looked up by identifier and
 * not by row.
 */
#include "api/conversations/conversation_list_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t ConversationListCalls::length(const ConversationList& list)
{
    return CoreCalls::sync<int64_t>(fn::ConversationList_length, list);
}

int64_t ConversationListCalls::unreadTotal(const ConversationList& list)
{
    return CoreCalls::sync<int64_t>(fn::ConversationList_unreadTotal, list);
}

std::optional<ConversationListEntry> ConversationListCalls::get(const ConversationList& list, int64_t index)
{
    return CoreCalls::sync<std::optional<ConversationListEntry>>(fn::ConversationList_get, list, index);
}

Stream<Conversation> ConversationListCalls::getByUid(const ConversationList& list, const Uid& uid, int64_t count)
{
    // count sets only the size of the first window; ConversationCalls::loadMore asks for older
    // items afterwards.
    return CoreCalls::stream<Conversation>(fn::ConversationList_getByUid, list, uid, count);
}

Stream<Conversation> ConversationListCalls::writeOnlyByUid(const ConversationList& list, const Uid& uid)
{
    // Takes no count, as the conversation is meant for commands and not for reading items.
    return CoreCalls::stream<Conversation>(fn::ConversationList_writeOnlyByUid, list, uid);
}

} // namespace mervanta
