/*
 * Turns attachment records, progress and errors into the bytes that stream items and results
 * carry. The post functions each build one item from StreamSink::item(), open it with an
 * Attachment union tag and return whether the sink took it, while the write functions append to a
 * writer the caller has already begun. Fields carry no names on the wire, so the order of the
 * write calls is itself the format.
 */
#include "attachment_wire.h"

#include "attachment_objects.h"
#include "core.h"
#include "media_type.h"

namespace localcore {

namespace {
// Attachment union tags.
constexpr int32_t kPending = 0;
constexpr int32_t kError = 1;
constexpr int32_t kAbsent = 2;
constexpr int32_t kStored = 3;
} // namespace

void AttachmentWire::writeMetadata(ByteWriter& out, const AttachmentRecord& record)
{
    out.writeText(record.name);
    out.writeI64(record.size);
    // Stored types are detected ones or normalised ones received from a
    // peer; one the full table cannot take is sent as octet-stream.
    const MediaType::Words words =
        MediaType::wordsOf(record.mimetype).value_or(*MediaType::wordsOf(MediaType::kOctetStream));
    out.writeI64(words.word0);
    out.writeI64(words.word1);
    // This presence byte must agree with the branches below: a kind other than None has to write a
    // tag and its fields, or the reader would take whatever follows for them.
    out.writeOptionPresent(record.media.kind != MediaFacts::Kind::None);
    if (record.media.kind == MediaFacts::Kind::Image) {
        out.writeUnionTag(0);
        out.writeU32(record.media.width);
        out.writeU32(record.media.height);
    } else if (record.media.kind == MediaFacts::Kind::VoiceNote) {
        out.writeUnionTag(1);
        out.writeU64(record.media.durationMs);
    }
}

bool AttachmentWire::postState(Core& core, StreamSink& sink, const std::shared_ptr<Session>& session,
                               const std::optional<AttachmentRecord>& record)
{
    ByteWriter item = StreamSink::item();
    if (!record) {
        item.writeUnionTag(kAbsent);
        return sink.postItem(item);
    }
    // The handle has to exist before the item is posted, because its address is part of the bytes.
    // If the sink refuses the item, nobody receives that address, so the release at the end gives
    // it up.
    auto* handle = core.handles().adopt(
        new AttachmentReadyObject(std::make_shared<AttachmentHandle>(AttachmentHandle{session, record->id})));
    item.writeUnionTag(kStored);
    item.writeHandle(handle, static_cast<int32_t>(sizeof(AttachmentReadyObject)));
    item.writeUuid(record->id.bytes());
    writeMetadata(item, *record);
    item.writeEnum(static_cast<int32_t>(record->direction));
    item.writeBool(record->paused);
    // The enumerator's numeric value goes out as the tag, so reordering Completion changes the
    // format. Only Error is followed by a payload, its status.
    item.writeUnionTag(static_cast<int32_t>(record->completion));
    if (record->completion == AttachmentRecord::Completion::Error)
        item.writeI32(record->errorStatus);
    if (sink.postItem(item))
        return true;
    core.handles().release(static_cast<CoreObject*>(handle));
    return false;
}

bool AttachmentWire::postPending(StreamSink& sink, int64_t current, int64_t total)
{
    ByteWriter item = StreamSink::item();
    item.writeUnionTag(kPending);
    item.writeI64(current);
    item.writeI64(total);
    return sink.postItem(item);
}

bool AttachmentWire::postError(StreamSink& sink, const std::string& message)
{
    ByteWriter item = StreamSink::item();
    item.writeUnionTag(kError);
    item.writeText(message);
    return sink.postItem(item);
}

void AttachmentWire::writeReadError(ByteWriter& out, const std::string& kind, const std::string& message)
{
    out.writeUnionTag(1);
    out.writeText(kind);
    out.writeText(message);
}

} // namespace localcore
