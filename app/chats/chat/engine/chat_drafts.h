#pragma once

#include "api/conversations/conversation_item.h"

#include <QHash>
#include <QString>

#include <optional>

namespace mervanta {

// The unsent texts and reply targets of the chats, per conversation (keyed
// by the conversation's uid text), in memory for the life of the process.
// The session teardown forgets them all (CoreService announces it), so
// none survives a sign-out.
class ChatDrafts {
public:
    static ChatDrafts& instance();

    // The draft text, or the empty text when none is stored.
    QString text(const QString& conversation) const { return m_texts.value(conversation); }
    // Stores a non-empty text; an empty text removes the entry.
    void setText(const QString& conversation, const QString& text);
    // The item being answered, as it was when the reply began; never
    // refreshed from later snapshots.
    std::optional<ConversationItem> reply(const QString& conversation) const;
    // Stores the item; nothing removes the entry.
    void setReply(const QString& conversation, const std::optional<ConversationItem>& item);
    bool isEmpty() const { return m_texts.isEmpty() && m_replies.isEmpty(); }

    // Forgets every draft: both maps are emptied.
    void clearAll();

private:
    ChatDrafts() = default;

    QHash<QString, QString> m_texts;
    QHash<QString, ConversationItem> m_replies;
};

} // namespace mervanta
