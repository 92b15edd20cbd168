/*
 * Marks conversations as read by walking one snapshot of the list and moving the read position of
 * each unread entry to its last item.
 */
#include "app/services/conversation_service.h"

#include "app/core/log_service.h"

namespace mervanta {

ConversationService::ConversationService(std::shared_ptr<ServiceCore> core) : m_core(std::move(core)) {}

QCoro::Task<int> ConversationService::markAllRead()
{
    const std::shared_ptr<ServiceCore> core = m_core;
    const ConversationList snapshot = co_await core->conversations().first();
    // Taken once, since the loop stays on this snapshot.
    const int64_t length = core->length(snapshot);
    int marked = 0;
    for (int64_t index = 0; index < length; ++index) {
        const std::optional<ConversationListEntry> entry = core->entryAt(snapshot, index);
        if (!entry || !entry->hasUnread())
            continue;
        const Conversation conversation = co_await core->conversationByUid(snapshot, entry->uid).first();
        // Awaited before counting, so a failure leaves the method before the log entry is written.
        co_await core->setLastReadForward(conversation, entry->lastItem.id).first();
        ++marked;
    }
    LogService::instance().logEvent(QStringLiteral("conversations_marked_all_read"), LogCategory::messageEvent,
                                    QStringLiteral("conversations"), {{QStringLiteral("count"), marked}});
    co_return marked;
}

} // namespace mervanta
