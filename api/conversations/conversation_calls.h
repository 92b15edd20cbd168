#pragma once

#include "api/async/stream.h"
#include "api/codec/done.h"
#include "api/conversations/conversation_item.h"
#include "api/handles/handle_types.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace mervanta {

// The operations of a conversation snapshot. The conversation goes first,
// borrowed. Commands answer with Done; their effect shows only in a later
// snapshot. A command goes out when it is called, whether or not anybody
// listens to its stream. Items passed back are the ones decoded before,
// unchanged.
class ConversationCalls {
public:
    // Number of items, loaded or not: positions 0 (oldest) to length - 1 (173).
    static int64_t length(const Conversation& conversation);
    // The item at a position; nothing when it is not loaded (171).
    static std::optional<ConversationItem> get(const Conversation& conversation, int64_t index);
    // Asks the core to load older items (179).
    static Stream<Done> loadMore(const Conversation& conversation);
    // Sends a text, as an answer to `replyTo` when present (185).
    static Stream<Done> sendText(const Conversation& conversation, const QString& text,
                                 const std::optional<ConversationItem>& replyTo);
    // Sends a stored attachment (183).
    static Stream<Done> sendAttachment(const Conversation& conversation, const AttachmentReady& attachment,
                                       const std::optional<ConversationItem>& replyTo);
    // Sends a contact's card (184).
    static Stream<Done> sendContact(const Conversation& conversation, const Contact& contact,
                                    const std::optional<ConversationItem>& replyTo);
    // The new text of an own text item (169).
    static Stream<Done> editText(const Conversation& conversation, const ConversationItem& item, const QString& text);
    // Sets the user's reaction on the item; nothing removes it (180).
    static Stream<Done> reactTo(const Conversation& conversation, const ConversationItem& item,
                                const std::optional<QString>& reaction);
    // Forwards an item of another conversation into this one (170).
    static Stream<Done> forwardItem(const Conversation& conversation, const ConversationItem& item);
    // Deletes an own item for every participant (181).
    static Stream<Done> removeItem(const Conversation& conversation, const ConversationItem& item);
    // Deletes the item with that id on this device only (182).
    static Stream<Done> removeMessage(const Conversation& conversation, const QUuid& id);
    // Clears the conversation's items (168).
    static Stream<Done> clear(const Conversation& conversation);
    // Hides the conversation from the list (186).
    static Stream<Done> setHidden(const Conversation& conversation, bool hidden);
    // Marks the conversation read up to the item with that id (188).
    static Stream<Done> setLastReadForward(const Conversation& conversation, const QUuid& id);
};

} // namespace mervanta
