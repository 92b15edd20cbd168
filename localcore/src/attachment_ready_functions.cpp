/*
 * Handles two operations on one stored attachment: pausing or resuming its transfer, and
 * delivering a scaled picture of its content. Both keep the handle's session and id, and look the
 * record up only when their work runs, so they act on the state of that moment. Pausing runs as a
 * single command, while the thumbnail stream stays subscribed to the attachment until a final
 * answer can be given.
 */
#include "attachment_ready_functions.h"

#include "attachment_cipher.h"
#include "attachment_objects.h"
#include "attachment_store.h"
#include "attachment_transfers.h"
#include "call.h"
#include "command_stream.h"
#include "function_table.h"
#include "picture_codec.h"
#include "thumbnail.h"

namespace localcore {

void AttachmentReadyFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::AttachmentReady_setPaused, &AttachmentReadyFunctions::setPaused},
        {fn::AttachmentReady_thumbnail, &AttachmentReadyFunctions::thumbnail},
    });
}

void AttachmentReadyFunctions::setPaused(Call& call)
{
    const std::shared_ptr<AttachmentHandle> handle = AttachmentReadyObject::readState(call);
    const bool paused = call.args().readBool();
    CommandStream::run(call, [handle, paused] {
        Session& session = *handle->session;
        session.requireOpen();
        const std::optional<AttachmentRecord> record = AttachmentStore::find(session, handle->id);
        if (!record)
            throw CallError::coreError("the attachment is not stored");
        // Only a transfer that has not finished can be paused or resumed.
        if (record->completion != AttachmentRecord::Completion::Pending || record->paused == paused)
            return;
        // The transfers are told first, then the flag is stored, and the worker topic is published
        // last, so that a subscriber who reads the store on that signal finds the new value.
        AttachmentTransfers::instance().setPaused(session, handle->id, paused);
        AttachmentStore::setPaused(session, handle->id, paused);
        session.feed().publish(AttachmentTransfers::workerTopic(record->direction));
    });
}

void AttachmentReadyFunctions::thumbnail(Call& call)
{
    const std::shared_ptr<AttachmentHandle> handle = AttachmentReadyObject::readState(call);
    const uint32_t width = call.args().readU32();
    const uint32_t height = call.args().readU32();
    const std::shared_ptr<Session> session = handle->session;
    const Uuid id = handle->id;
    // Live until there is a final answer: a download shows no thumbnail
    // until its bytes are here.
    session->follow(call.sink(), {AttachmentStore::topic(id)}, {}, [session, id, width, height](StreamSink& sink) {
        if (session->isClosed())
            return;
        const std::optional<AttachmentRecord> record = AttachmentStore::find(*session, id);
        // A missing record, an upload or a failed download does not count as waiting, so each of
        // these gets its final answer on the first run.
        const bool waiting = record && record->direction == AttachmentRecord::Direction::Download &&
                             record->completion == AttachmentRecord::Completion::Pending;
        std::optional<RgbaImage> picture;
        if (record && !waiting && record->mimetype.starts_with("image/")) {
            try {
                const std::vector<uint8_t> plain =
                    AttachmentCipher::readAll(record->key, AttachmentStore::filePath(*session, id));
                // Content that cannot be decoded leaves picture empty, which is sent as no
                // thumbnail rather than as an error.
                if (const std::optional<RgbaImage> decoded = PictureCodec::decode(plain))
                    picture = Thumbnail::fit(*decoded, width, height);
            } catch (const AttachmentCipher::Failure&) {
                // A damaged file has no thumbnail.
            }
        }
        ByteWriter item = StreamSink::item();
        // The presence flag and the fields after it depend on the same test, so a reader never
        // finds a flag without its pixels and dimensions.
        item.writeOptionPresent(picture && picture->isValid());
        if (picture && picture->isValid()) {
            item.writeBytes(picture->pixels);
            item.writeU32(picture->width);
            item.writeU32(picture->height);
        }
        // While a download is pending, an item without a picture goes out and the sink stays open;
        // the next change on the topic runs the callback again.
        if (sink.postItem(item) && !waiting)
            sink.postClose();
    });
}

} // namespace localcore
