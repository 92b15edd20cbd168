#include "api/conversations/conversation_list_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t ConversationListCalls::length(const ConversationList& list)
{
    return CoreCalls::sync<int64_t>(176, list);
}

int64_t ConversationListCalls::unreadTotal(const ConversationList& list)
{
    return CoreCalls::sync<int64_t>(177, list);
}

std::optional<ConversationListEntry> ConversationListCalls::get(const ConversationList& list, int64_t index)
{
    return CoreCalls::sync<std::optional<ConversationListEntry>>(174, list, index);
}

Stream<Conversation> ConversationListCalls::getByUid(const ConversationList& list, const Uid& uid, int64_t count)
{
    return CoreCalls::stream<Conversation>(175, list, uid, count);
}

Stream<Conversation> ConversationListCalls::writeOnlyByUid(const ConversationList& list, const Uid& uid)
{
    return CoreCalls::stream<Conversation>(178, list, uid);
}

} // namespace mervanta
