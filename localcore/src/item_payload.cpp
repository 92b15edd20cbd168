/*
 * Builds, checks and queries conversation item payloads, which are kept as bytes: a union tag
 * followed by the fields of that variant. The named constructors write those bytes directly, while
 * read decodes a payload field by field and writes each checked value out again. fromBytes does
 * the same for a whole buffer, with a short cut for texts. The queries decode the kept bytes anew
 * on each call, so constructors, read and queries must agree on the order of fields.
 */
#include "item_payload.h"

#include "byte_reader.h"
#include "decode_error.h"

namespace localcore {

namespace {

ByteWriter tagged(ItemPayload::Tag tag)
{
    ByteWriter writer;
    writer.writeUnionTag(tag);
    return writer;
}

// The presence flag is written in either case, and the 'no value' form ends there.
void writeOptionalUuid(ByteWriter& writer, const std::optional<Uuid>& uuid)
{
    writer.writeOptionPresent(uuid.has_value());
    if (uuid)
        writer.writeUuid(uuid->bytes());
}

// Reads the fields of a variant into the writer, checking them.
void copyMedia(ByteReader& reader, ByteWriter& out)
{
    const bool present = reader.readOptionPresent();
    out.writeOptionPresent(present);
    if (!present)
        return;
    // The kind decides the layout that follows: an image has two u32, width then height, and a
    // voice note has one u64 with its duration.
    const int32_t kind = reader.readUnionTag(2);
    out.writeUnionTag(kind);
    if (kind == ItemPayload::Media::Image) {
        out.writeU32(reader.readU32());
        out.writeU32(reader.readU32());
    } else {
        out.writeU64(reader.readU64());
    }
}

void copyOptionalUuid(ByteReader& reader, ByteWriter& out)
{
    const bool present = reader.readOptionPresent();
    out.writeOptionPresent(present);
    if (present)
        out.writeUuid(reader.readUuid());
}

} // namespace

ItemPayload ItemPayload::deleted()
{
    return {Deleted, tagged(Deleted).take()};
}

ItemPayload ItemPayload::text(const std::string& contents)
{
    ByteWriter writer = tagged(Text);
    writer.writeText(contents);
    return {Text, writer.take()};
}

// Must write the fields in the order in which read and copyMedia take them. Only the numbers that
// belong to the media's kind are written; the others in Media are dropped.
ItemPayload ItemPayload::attachment(const Uuid& id, const std::optional<Media>& media)
{
    ByteWriter writer = tagged(Attachment);
    writer.writeUuid(id.bytes());
    writer.writeOptionPresent(media.has_value());
    if (media) {
        writer.writeUnionTag(media->kind);
        if (media->kind == Media::Image) {
            writer.writeU32(media->width);
            writer.writeU32(media->height);
        } else {
            writer.writeU64(media->durationMs);
        }
    }
    return {Attachment, writer.take()};
}

std::optional<Uuid> ItemPayload::attachmentId() const
{
    if (m_tag != Attachment)
        return std::nullopt;
    try {
        ByteReader reader(m_bytes.data(), m_bytes.size());
        // Steps over the union tag, which stands in front of the id.
        reader.readI32();
        return Uuid(reader.readUuid());
    } catch (const DecodeError&) {
        // Bytes too short for an id count as having none, so callers need not catch anything.
        return std::nullopt;
    }
}

ItemPayload ItemPayload::sharedContact(const std::string& display, const std::string& alias,
                                       const std::optional<std::string>& email, const std::optional<Uuid>& picture)
{
    ByteWriter writer = tagged(SharedContact);
    writer.writeText(display);
    writer.writeText(alias);
    writer.writeOptionalText(email);
    writeOptionalUuid(writer, picture);
    return {SharedContact, writer.take()};
}

ItemPayload ItemPayload::keyChanged(const std::optional<std::string>& fingerprint)
{
    ByteWriter writer = tagged(KeyChanged);
    writer.writeOptionalText(fingerprint);
    return {KeyChanged, writer.take()};
}

// The event decides how much follows. PermissionChanged with permission 0 writes event 1, the
// member's id and 0; MemberLeft writes event 2 and the id; GroupCreated writes just event 3.
ItemPayload ItemPayload::groupNotification(GroupEvent event, const std::optional<Uuid>& member, int32_t permission)
{
    ByteWriter writer = tagged(GroupNotification);
    writer.writeUnionTag(event);
    if (event == MemberJoined || event == PermissionChanged || event == MemberLeft) {
        // A missing member is written as a default Uuid, because the reader expects an id here for
        // these events.
        writer.writeUuid(member.value_or(Uuid()).bytes());
        // Any permission other than 0 is stored as 1, so the value stays within the two that read
        // accepts.
        if (event != MemberLeft)
            writer.writeEnum(permission == 0 ? 0 : 1);
    }
    return {GroupNotification, writer.take()};
}

// An end reason has to lie between 0 and 7, the range read accepts. The duration is written even
// while the reason is absent, so a record for a running call still ends with that field.
ItemPayload ItemPayload::callLog(bool videoCall, const std::optional<int32_t>& endReason, int64_t durationMicros)
{
    ByteWriter writer = tagged(CallLog);
    writer.writeBool(videoCall);
    writer.writeOptionPresent(endReason.has_value());
    if (endReason)
        writer.writeEnum(*endReason);
    writer.writeI64(durationMicros);
    return {CallLog, writer.take()};
}

// Stops right after the payload and leaves the reader there, so a payload can sit inside a larger
// message; a caller that expects nothing more must check for the end itself.
ItemPayload ItemPayload::read(ByteReader& reader)
{
    ByteWriter out;
    // Tags outside 0 to 6 are refused here, which is why the switch needs no default.
    const auto tag = static_cast<Tag>(reader.readUnionTag(kTagCount));
    out.writeUnionTag(tag);
    switch (tag) {
    case Deleted:
        break;
    case Text:
        out.writeText(reader.readTextView());
        break;
    case Attachment:
        out.writeUuid(reader.readUuid());
        copyMedia(reader, out);
        break;
    case SharedContact:
        out.writeText(reader.readText());
        out.writeText(reader.readText());
        out.writeOptionalText(reader.readOptionalText());
        copyOptionalUuid(reader, out);
        break;
    case KeyChanged:
        out.writeOptionalText(reader.readOptionalText());
        break;
    case GroupNotification: {
        const int32_t event = reader.readUnionTag(kGroupEventCount);
        out.writeUnionTag(event);
        if (event == MemberJoined || event == PermissionChanged || event == MemberLeft) {
            out.writeUuid(reader.readUuid());
            if (event != MemberLeft)
                out.writeEnum(reader.readEnum(2));
        }
        break;
    }
    case CallLog: {
        out.writeBool(reader.readBool());
        const bool ended = reader.readOptionPresent();
        out.writeOptionPresent(ended);
        if (ended)
            out.writeEnum(reader.readEnum(kEndReasonCount));
        out.writeI64(reader.readI64());
        break;
    }
    }
    return {tag, out.take()};
}

ItemPayload ItemPayload::fromBytes(std::vector<uint8_t> bytes)
{
    ByteReader reader(bytes.data(), bytes.size());
    // A text, however long, is checked where it lies and kept as it is.
    if (reader.remaining() >= 4 && ByteReader(bytes.data(), 4).readI32() == Text) {
        // The tag was peeked at through a second reader, so this one still stands at the start and
        // must pass the tag before the text.
        reader.readUnionTag(kTagCount);
        reader.readTextView();
        // The buffer is kept whole, so extra bytes would otherwise become part of the stored
        // payload and travel on with it.
        if (!reader.atEnd())
            throw DecodeError("payload followed by stray bytes");
        return {Text, std::move(bytes)};
    }
    ItemPayload payload = read(reader);
    if (!reader.atEnd())
        throw DecodeError("payload followed by stray bytes");
    return payload;
}

std::optional<std::string> ItemPayload::textContents() const
{
    if (m_tag != Text)
        return std::nullopt;
    // Only the tag is stepped over; the text is the sole field after it.
    ByteReader reader(m_bytes.data(), m_bytes.size());
    reader.readI32();
    return reader.readText();
}

bool ItemPayload::isMissedCall() const
{
    if (m_tag != CallLog)
        return false;
    ByteReader reader(m_bytes.data(), m_bytes.size());
    reader.readI32();
    reader.readBool();
    // A call in progress has no reason, and the first test then stops before the duration could be
    // mistaken for one. A present reason 0 gives true, a present 7 gives false.
    return reader.readOptionPresent() && reader.readI32() == kEndReasonMissed;
}

bool ItemPayload::isConferenceEvent() const
{
    if (m_tag != GroupNotification)
        return false;
    ByteReader reader(m_bytes.data(), m_bytes.size());
    reader.readI32();
    const int32_t event = reader.readI32();
    // Events 5 and 6 alone qualify; the event tag directly follows the union tag.
    return event == JoinedConference || event == LeftConference;
}

} // namespace localcore
