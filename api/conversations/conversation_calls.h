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
    // Number of items, loaded or not: positions 0 (oldest) to length - 1.
    static int64_t length(const Conversation& conversation);
    // The item at a position; nothing when it is not loaded.
    static std::optional<ConversationItem> get(const Conversation& conversation, int64_t index);
    // Asks the core to load older items.
    static Stream<Done> loadMore(const Conversation& conversation);
    // Sends a text, as an answer to `replyTo` when present.
    static Stream<Done> sendText(const Conversation& conversation, const QString& text,
                                 const std::optional<ConversationItem>& replyTo);
    // Sends a stored attachment.
    static Stream<Done> sendAttachment(const Conversation& conversation, const AttachmentReady& attachment,
                                       const std::optional<ConversationItem>& replyTo);
    // Sends a contact's card.
    static Stream<Done> sendContact(const Conversation& conversation, const Contact& contact,
                                    const std::optional<ConversationItem>& replyTo);
    // The new text of an own text item.
    static Stream<Done> editText(const Conversation& conversation, const ConversationItem& item, const QString& text);
    // Sets the user's reaction on the item; nothing removes it.
    static Stream<Done> reactTo(const Conversation& conversation, const ConversationItem& item,
                                const std::optional<QString>& reaction);
    // Forwards an item of another conversation into this one.
    static Stream<Done> forwardItem(const Conversation& conversation, const ConversationItem& item);
    // Deletes an own item for every participant.
    static Stream<Done> removeItem(const Conversation& conversation, const ConversationItem& item);
    // Deletes the item with that id on this device only.
    static Stream<Done> removeMessage(const Conversation& conversation, const QUuid& id);
    // Clears the conversation's items.
    static Stream<Done> clear(const Conversation& conversation);
    // Hides the conversation from the list.
    static Stream<Done> setHidden(const Conversation& conversation, bool hidden);
    // Marks the conversation read up to the item with that id.
    static Stream<Done> setLastReadForward(const Conversation& conversation, const QUuid& id);
};

} // namespace mervanta
