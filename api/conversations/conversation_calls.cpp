#include "api/conversations/conversation_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t ConversationCalls::length(const Conversation& conversation)
{
    return CoreCalls::sync<int64_t>(173, conversation);
}

std::optional<ConversationItem> ConversationCalls::get(const Conversation& conversation, int64_t index)
{
    return CoreCalls::sync<std::optional<ConversationItem>>(171, conversation, index);
}

Stream<Done> ConversationCalls::loadMore(const Conversation& conversation)
{
    return CoreCalls::stream<Done>(179, conversation);
}

Stream<Done> ConversationCalls::sendText(const Conversation& conversation, const QString& text,
                                         const std::optional<ConversationItem>& replyTo)
{
    return CoreCalls::stream<Done>(185, conversation, text, replyTo);
}

Stream<Done> ConversationCalls::sendAttachment(const Conversation& conversation, const AttachmentReady& attachment,
                                               const std::optional<ConversationItem>& replyTo)
{
    return CoreCalls::stream<Done>(183, conversation, attachment, replyTo);
}

Stream<Done> ConversationCalls::sendContact(const Conversation& conversation, const Contact& contact,
                                            const std::optional<ConversationItem>& replyTo)
{
    return CoreCalls::stream<Done>(184, conversation, contact, replyTo);
}

Stream<Done> ConversationCalls::editText(const Conversation& conversation, const ConversationItem& item,
                                         const QString& text)
{
    return CoreCalls::stream<Done>(169, conversation, item, text);
}

Stream<Done> ConversationCalls::reactTo(const Conversation& conversation, const ConversationItem& item,
                                        const std::optional<QString>& reaction)
{
    return CoreCalls::stream<Done>(180, conversation, item, reaction);
}

Stream<Done> ConversationCalls::forwardItem(const Conversation& conversation, const ConversationItem& item)
{
    return CoreCalls::stream<Done>(170, conversation, item);
}

Stream<Done> ConversationCalls::removeItem(const Conversation& conversation, const ConversationItem& item)
{
    return CoreCalls::stream<Done>(181, conversation, item);
}

Stream<Done> ConversationCalls::removeMessage(const Conversation& conversation, const QUuid& id)
{
    return CoreCalls::stream<Done>(182, conversation, id);
}

Stream<Done> ConversationCalls::clear(const Conversation& conversation)
{
    return CoreCalls::stream<Done>(168, conversation);
}

Stream<Done> ConversationCalls::setHidden(const Conversation& conversation, bool hidden)
{
    return CoreCalls::stream<Done>(186, conversation, hidden);
}

Stream<Done> ConversationCalls::setLastReadForward(const Conversation& conversation, const QUuid& id)
{
    return CoreCalls::stream<Done>(188, conversation, id);
}

} // namespace mervanta
