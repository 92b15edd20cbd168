#include "app/core/chat_drafts.h"

namespace mervanta {

ChatDrafts& ChatDrafts::instance()
{
    static ChatDrafts drafts;
    return drafts;
}

void ChatDrafts::clearAll()
{
    m_texts.clear();
    m_replyTargets.clear();
}

} // namespace mervanta
