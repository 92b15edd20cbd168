#include "api/conversations/conversation_item.h"

namespace mervanta {

bool operator==(const ConversationItem& a, const ConversationItem& b)
{
    const bool sameReplyTarget = a.replyTo == b.replyTo || (a.replyTo && b.replyTo && *a.replyTo == *b.replyTo);
    return a.id == b.id && a.sender == b.sender && a.direction == b.direction && a.status == b.status &&
           a.edited == b.edited && a.forwarded == b.forwarded && a.timestamp == b.timestamp &&
           a.payload == b.payload && a.read == b.read && sameReplyTarget && a.reactions == b.reactions;
}

size_t qHash(const ConversationItem& item, size_t seed)
{
    return qHashMulti(seed, item.id, item.timestamp.time_since_epoch().count(), int32_t(item.direction),
                      int32_t(item.status), item.edited, item.forwarded, item.read, item.payload);
}

} // namespace mervanta
