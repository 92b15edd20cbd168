#include "app/core/chat_drafts.h"

namespace mervanta {

ChatDrafts& ChatDrafts::instance()
{
    static ChatDrafts drafts;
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
