#pragma once

#include "api/conversations/conversation_item.h"

#include <QString>

#include <utility>

namespace mervanta {

class AppLocalizations;

// The one-line preview of a conversation's last item and its date text:
// the message text itself, or the catalogue's line for attachments, shared
// contacts, key changes, deletions, group events and call records; an
// outgoing item is prefixed with "You: ". Of a long text only its first
// part shows (BoundedText::shortened).
std::pair<QString, QString> getConversationInfo(const ConversationItem& item, const AppLocalizations& localizations);

// The preview text alone.
QString conversationPreviewText(const ConversationItem& item, const AppLocalizations& localizations);

} // namespace mervanta
