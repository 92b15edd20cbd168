/*
 * Holds unsent texts and reply targets in two maps that share the conversation as key; an empty
 * text or an absent reply removes its entry, so nothing blank is stored.
 */
#include "app/chats/chat/engine/chat_drafts.h"

#include "app/core/core_service.h"

namespace mervanta {

ChatDrafts& ChatDrafts::instance()
{
    static ChatDrafts drafts;
    // The initialiser of this static runs on the first call alone, so the signal is connected
    // once; a plain connect here would add another connection with each call.
    static const bool following = [] {
        CoreService& core = CoreService::instance();
        QObject::connect(&core, &CoreService::messagingServicesEnding, &core, [] { drafts.clearAll(); });
        return true;
    }();
    Q_UNUSED(following);
    return drafts;
}

void ChatDrafts::setText(const QString& conversation, const QString& text)
{
    if (text.isEmpty())
        m_texts.remove(conversation);
    else
        m_texts.insert(conversation, text);
}

std::optional<ConversationItem> ChatDrafts::reply(const QString& conversation) const
{
    const auto found = m_replies.constFind(conversation);
    if (found == m_replies.constEnd())
        return std::nullopt;
    return *found;
}

void ChatDrafts::setReply(const QString& conversation, const std::optional<ConversationItem>& item)
{
    if (item)
        m_replies.insert(conversation, *item);
    else
        m_replies.remove(conversation);
}

void ChatDrafts::clearAll()
{
    m_texts.clear();
    m_replies.clear();
}

} // namespace mervanta
