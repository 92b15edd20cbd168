#include "conversation_item_data.h"

#include <algorithm>

namespace localcore {

namespace {

// A UUID (count and 16 bytes) and a text of at least its count.
constexpr size_t kMinReactionSize = 20 + 4;

std::optional<Uuid> readOptionalUuid(ByteReader& reader)
{
    if (!reader.readOptionPresent())
        return std::nullopt;
    return Uuid(reader.readUuid());
}

// The fields before the reply target.
void readHead(ByteReader& reader, ConversationItemData& item)
{
    item.id = Uuid(reader.readUuid());
    item.sender = readOptionalUuid(reader);
    item.direction = static_cast<ConversationItemData::Direction>(
        reader.readEnum(ConversationItemData::kDirectionCount));
    item.status = static_cast<ConversationItemData::Status>(reader.readEnum(ConversationItemData::kStatusCount));
    item.edited = reader.readBool();
    item.forwarded = reader.readBool();
    item.timestamp = reader.readDateTime();
    item.payload = ItemPayload::read(reader);
    item.read = reader.readBool();
}

// The fields before the reply target, with the payload's wire form given;
// returns where the payload starts.
size_t writeHead(ByteWriter& writer, const ConversationItemData& item, std::span<const uint8_t> payload)
{
    writer.writeUuid(item.id.bytes());
    writer.writeOptionPresent(item.sender.has_value());
    if (item.sender)
        writer.writeUuid(item.sender->bytes());
    writer.writeEnum(item.direction);
    writer.writeEnum(item.status);
    writer.writeBool(item.edited);
    writer.writeBool(item.forwarded);
    writer.writeDateTime(item.timestamp);
    const size_t payloadAt = writer.size();
    writer.writeRaw(payload);
    writer.writeBool(item.read);
    return payloadAt;
}

std::vector<std::pair<Uuid, std::string>> readReactions(ByteReader& reader)
{
    const size_t count = reader.readListCount(kMinReactionSize);
    std::vector<std::pair<Uuid, std::string>> reactions;
    reactions.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Uuid user(reader.readUuid());
        reactions.emplace_back(user, reader.readText());
    }
    return reactions;
}

void writeReactions(ByteWriter& writer, const std::vector<std::pair<Uuid, std::string>>& reactions)
{
    writer.writeListCount(reactions.size());
    for (const auto& [user, text] : reactions) {
        writer.writeUuid(user.bytes());
        writer.writeText(text);
    }
}

} // namespace

void ConversationItemData::write(ByteWriter& writer) const
{
    writeWithPayload(writer, payload.bytes());
}

size_t ConversationItemData::writeWithPayload(ByteWriter& writer, std::span<const uint8_t> payloadBytes) const
{
    const size_t payloadAt = writeHead(writer, *this, payloadBytes);
    writer.writeOptionPresent(!replyTo.empty());
    writer.writeRaw(replyTo);
    writeReactions(writer, reactions);
    return payloadAt;
}

std::vector<uint8_t> ConversationItemData::encoded() const
{
    ByteWriter writer;
    write(writer);
    return writer.take();
}

ConversationItemData ConversationItemData::readItem(ByteReader& reader)
{
    ConversationItemData item;
    readHead(reader, item);
    if (reader.readOptionPresent()) {
        // The reply chain lies as every item's head down to the last, then
        // the reactions from the last back up to the first reply.
        ByteWriter reply;
        size_t depth = 0;
        bool answersAnother = true;
        while (answersAnother) {
            ConversationItemData inner;
            readHead(reader, inner);
            writeHead(reply, inner, inner.payload.bytes());
            answersAnother = reader.readOptionPresent();
            reply.writeOptionPresent(answersAnother);
            ++depth;
        }
        for (size_t i = 0; i < depth; ++i)
            writeReactions(reply, readReactions(reader));
        item.replyTo = reply.take();
    }
    item.reactions = readReactions(reader);
    return item;
}

std::optional<ConversationItemData> ConversationItemData::readOptional(ByteReader& reader)
{
    if (!reader.readOptionPresent())
        return std::nullopt;
    return readItem(reader);
}

size_t ConversationItemData::longestText(std::span<const uint8_t> encoded)
{
    ByteReader reader(encoded.data(), encoded.size());
    size_t longest = 0;
    // The heads of the item and of each item it answers lie one after
    // another, each followed by whether another one answers.
    bool another = true;
    while (another) {
        ConversationItemData head;
        readHead(reader, head);
        if (const std::optional<std::string> text = head.payload.textContents())
            longest = std::max(longest, text->size());
        another = reader.readOptionPresent();
    }
    return longest;
}

} // namespace localcore
