/*
 * Forwards conversation operations to the core, with the conversation as first argument. The two
 * reads, length and get, are synchronous; every command returns a Stream of Done, which carries no
 * conversation data, so callers take the result from a later snapshot. Items are passed whole,
 * including the chain of items they answer, while removeMessage and setLastReadForward need only
 * an id.
 */
#include "api/conversations/conversation_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t ConversationCalls::length(const Conversation& conversation)
{
    return CoreCalls::sync<int64_t>(fn::Conversation_length, conversation);
}

std::optional<ConversationItem> ConversationCalls::get(const Conversation& conversation, int64_t index)
{
    // An empty result can mean a position that counts in length but isn't loaded yet, so a loop up
    // to length must handle it; loadMore asks for older items.
    return CoreCalls::sync<std::optional<ConversationItem>>(fn::Conversation_get, conversation, index);
}

Stream<Done> ConversationCalls::loadMore(const Conversation& conversation)
{
    return CoreCalls::stream<Done>(fn::Conversation_loadMore, conversation);
}

Stream<Done> ConversationCalls::sendText(const Conversation& conversation, const QString& text,
                                         const std::optional<ConversationItem>& replyTo)
{
    // replyTo is always passed, present or absent, because it is one of the operation's arguments;
    // absent means the text answers nothing.
    return CoreCalls::stream<Done>(fn::Conversation_sendText, conversation, text, replyTo);
}

Stream<Done> ConversationCalls::sendAttachment(const Conversation& conversation, const AttachmentReady& attachment,
                                               const std::optional<ConversationItem>& replyTo)
{
    return CoreCalls::stream<Done>(fn::Conversation_sendAttachment, conversation, attachment, replyTo);
}

Stream<Done> ConversationCalls::sendContact(const Conversation& conversation, const Contact& contact,
                                            const std::optional<ConversationItem>& replyTo)
{
    return CoreCalls::stream<Done>(fn::Conversation_sendContact, conversation, contact, replyTo);
}

Stream<Done> ConversationCalls::editText(const Conversation& conversation, const ConversationItem& item,
                                         const QString& text)
{
    // The item comes before the new text, the order in which the arguments are handed to the core.
    return CoreCalls::stream<Done>(fn::Conversation_editText, conversation, item, text);
}

Stream<Done> ConversationCalls::reactTo(const Conversation& conversation, const ConversationItem& item,
                                        const std::optional<QString>& reaction)
{
    // An absent reaction is sent as such and removes the user's reaction, so there is no separate
    // call for removal.
    return CoreCalls::stream<Done>(fn::Conversation_reactTo, conversation, item, reaction);
}

Stream<Done> ConversationCalls::forwardItem(const Conversation& conversation, const ConversationItem& item)
{
    // The first argument is the destination; the item comes from another conversation, whose
    // handle isn't passed.
    return CoreCalls::stream<Done>(fn::Conversation_forwardItem, conversation, item);
}

Stream<Done> ConversationCalls::removeItem(const Conversation& conversation, const ConversationItem& item)
{
    // Takes the whole item and deletes for every participant, unlike removeMessage, which takes an
    // id and affects this device only.
    return CoreCalls::stream<Done>(fn::Conversation_removeItem, conversation, item);
}

Stream<Done> ConversationCalls::removeMessage(const Conversation& conversation, const QUuid& id)
{
    return CoreCalls::stream<Done>(fn::Conversation_removeMessage, conversation, id);
}

Stream<Done> ConversationCalls::clear(const Conversation& conversation)
{
    return CoreCalls::stream<Done>(fn::Conversation_clear, conversation);
}

Stream<Done> ConversationCalls::setHidden(const Conversation& conversation, bool hidden)
{
    return CoreCalls::stream<Done>(fn::Conversation_setHidden, conversation, hidden);
}

Stream<Done> ConversationCalls::setLastReadForward(const Conversation& conversation, const QUuid& id)
{
    return CoreCalls::stream<Done>(fn::Conversation_setLastReadForward, conversation, id);
}

} // namespace mervanta
