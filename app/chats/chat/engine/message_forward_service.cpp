/*
 * Forwards a batch of messages one at a time as a coroutine. The items are sorted by time once,
 * then each target is resolved to a conversation and receives the whole batch before the next
 * target is looked up.
 */
#include "app/chats/chat/engine/message_forward_service.h"

#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/mervanta_error.h"

#include <algorithm>

namespace mervanta {

// The lists are taken by value: the coroutine keeps its own copies across suspensions, and sorting
// leaves the caller's list alone.
QCoro::Task<bool> MessageForwardService::forwardMessages(ConversationList conversations, QList<ConversationItem> items,
                                                         QList<Uid> targets)
{
    if (items.isEmpty() || targets.isEmpty())
        co_return false;
    std::stable_sort(items.begin(), items.end(),
                     [](const ConversationItem& a, const ConversationItem& b) { return a.timestamp < b.timestamp; });
    try {
        for (const Uid& target : targets) {
            Stream<Conversation> found = ConversationListCalls::writeOnlyByUid(conversations, target);
            const Conversation conversation = co_await found.first();
            for (const ConversationItem& item : items) {
                Stream<Done> forward = ConversationCalls::forwardItem(conversation, item);
                co_await forward.first();
            }
        }
    } catch (const std::exception& e) {
        // An exception from a lookup or a forward leaves both loops, so later targets are not
        // tried.
        qWarning("chat: forwarding failed: %s", qUtf8Printable(failureText(e)));
        co_return false;
    }
    co_return true;
}

} // namespace mervanta
