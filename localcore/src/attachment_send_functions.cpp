/*
 * Sends a stored attachment as an item of a conversation. The handler first reads the
 * conversation, the attachment and the optional reply target from the call, and the closure given
 * to CommandStream::run works on its own captured values. The closure looks the attachment up in
 * the store again, so the media facts come from the stored row and not from the caller.
 */
#include "attachment_send_functions.h"

#include "attachment_objects.h"
#include "attachment_store.h"
#include "call.h"
#include "command_stream.h"
#include "conversation_item_data.h"
#include "conversation_objects.h"
#include "function_table.h"
#include "item_payload.h"

namespace localcore {

void AttachmentSendFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Conversation_sendAttachment, &AttachmentSendFunctions::sendAttachment, true},
    });
}

void AttachmentSendFunctions::sendAttachment(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const std::shared_ptr<AttachmentHandle> attachment = AttachmentReadyObject::readState(call);
    const std::optional<ConversationItemData> replyTo = ConversationItemData::readOptional(call.args());
    CommandStream::run(call, [conversation, attachment, replyTo] {
        ConversationStore& store = *conversation->store;
        Session& session = store.session();
        session.requireOpen();
        // Only an attachment of this session's own store can be sent from it.
        const std::optional<AttachmentRecord> record =
            attachment->session.get() == &session ? AttachmentStore::find(session, attachment->id) : std::nullopt;
        if (!record)
            throw CallError::coreError("the attachment is not stored");
        // Stays empty for kinds other than Image and VoiceNote, so those files are sent with the
        // id alone. An image sets width and height with duration 0, a voice note the duration with
        // both sizes 0.
        std::optional<ItemPayload::Media> media;
        if (record->media.kind == MediaFacts::Kind::Image)
            media = ItemPayload::Media{ItemPayload::Media::Image, record->media.width, record->media.height, 0};
        else if (record->media.kind == MediaFacts::Kind::VoiceNote)
            media = ItemPayload::Media{ItemPayload::Media::VoiceNote, 0, 0, record->media.durationMs};
        store.send(conversation->uid, ItemPayload::attachment(record->id, media), replyTo);
    });
}

} // namespace localcore
