#pragma once

#include "byte_reader.h"
#include "byte_writer.h"
#include "item_payload.h"
#include "uuid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace localcore {

// One conversation item as the core hands it to the application: the fields
// in wire order, the reply target as the whole item (already encoded) and the
// reactions, one (user, text) pair per reacting user.
struct ConversationItemData {
    enum Direction : int32_t { Incoming = 0, Outgoing = 1 };
    static constexpr int32_t kDirectionCount = 2;
    enum Status : int32_t {
        Pending = 0,
        Sent = 1,
        Delivered = 2,
        CryptoError = 3,
        BadContents = 4,
        Expired = 5,
        AttachmentUnavailable = 6,
    };
    static constexpr int32_t kStatusCount = 7;

    Uuid id;
    // Absent for the user's own items and for event lines.
    std::optional<Uuid> sender;
    Direction direction = Incoming;
    Status status = Delivered;
    bool edited = false;
    bool forwarded = false;
    // Microseconds since the epoch, UTC.
    int64_t timestamp = 0;
    ItemPayload payload;
    bool read = false;
    // The encoded item this one answers; empty when it answers none.
    std::vector<uint8_t> replyTo;
    std::vector<std::pair<Uuid, std::string>> reactions;

    void write(ByteWriter& writer) const;
    // Writes the item with `payload` (a payload's wire form) in place of
    // its own; returns where the payload starts in the writer.
    size_t writeWithPayload(ByteWriter& writer, std::span<const uint8_t> payload) const;
    std::vector<uint8_t> encoded() const;

    // Reads an item as the application passes it back (an argument of a
    // command), checking every tag and index. The reply chain is read
    // without recursion and kept as its bytes. Throws DecodeError.
    static ConversationItemData readItem(ByteReader& reader);
    // An optional item: presence byte, then the item.
    static std::optional<ConversationItemData> readOptional(ByteReader& reader);
    // The most UTF-8 bytes of any text in an encoded item and the items its
    // reply chain answers (0 when none is a text). Throws DecodeError.
    static size_t longestText(std::span<const uint8_t> encoded);
};

} // namespace localcore
