#pragma once

#include <QHash>
#include <QString>
#include <QUuid>

namespace mervanta {

// The unsent texts and reply targets of the chats, keyed by conversation.
// Minimal for now: what the session teardown needs; the chat input
// completes it.
class ChatDrafts {
public:
    static ChatDrafts& instance();

    QString text(const QString& conversation) const { return m_texts.value(conversation); }
    void setText(const QString& conversation, const QString& text) { m_texts.insert(conversation, text); }
    QUuid replyTarget(const QString& conversation) const { return m_replyTargets.value(conversation); }
    void setReplyTarget(const QString& conversation, const QUuid& item) { m_replyTargets.insert(conversation, item); }
    bool isEmpty() const { return m_texts.isEmpty() && m_replyTargets.isEmpty(); }

    // Forgets every draft: both maps are emptied.
    void clearAll();

private:
    ChatDrafts() = default;

    QHash<QString, QString> m_texts;
    QHash<QString, QUuid> m_replyTargets;
};

} // namespace mervanta
