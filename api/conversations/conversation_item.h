#pragma once

#include "api/codec/codec.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_direction.h"
#include "api/conversations/conversation_payload.h"
#include "api/conversations/message_status.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace mervanta {

// One entry of a chat, an immutable value that holds no handle. The
// application only hands back items it decoded before, unchanged, so every
// field keeps exactly what the core sent (the timestamp to the microsecond)
// and re-encoding yields the same bytes.
//
// An item carries the whole chain of items it answers, as deep as the core
// delivered it. Reading, writing, comparing and destroying walk that chain in
// a loop rather than by recursion, so a long chain of answers to answers
// cannot exhaust the stack.
struct ConversationItem {
    QUuid id;
    // Absent where the core gives no sender.
    std::optional<Uid> sender;
    ConversationDirection direction = ConversationDirection::incoming;
    MessageStatus status = MessageStatus::pending;
    bool edited = false;
    bool forwarded = false;
    MicrosecondTime timestamp{};
    ConversationPayload payload;
    // For incoming items: the user has read it.
    bool read = false;
    // The item this one answers, complete with its own reply target. Made
    // with makeReplyTarget.
    std::shared_ptr<const ConversationItem> replyTo;
    // One (user, reaction text) pair per reacting user.
    QList<std::pair<Uid, QString>> reactions;

    ConversationItem() = default;
    ConversationItem(const ConversationItem&) = default;
    ConversationItem(ConversationItem&&) noexcept = default;
    ConversationItem& operator=(const ConversationItem&) = default;
    ConversationItem& operator=(ConversationItem&&) noexcept = default;
    ~ConversationItem();

    // A reply target that holds a copy of `item`.
    static std::shared_ptr<const ConversationItem> makeReplyTarget(ConversationItem item);

    // The fields that stand before the reply target on the wire.
    auto headFields() { return std::tie(id, sender, direction, status, edited, forwarded, timestamp, payload, read); }
    auto headFields() const
    {
        return std::tie(id, sender, direction, status, edited, forwarded, timestamp, payload, read);
    }

    // Every field by value, the reply chain included.
    friend bool operator==(const ConversationItem& a, const ConversationItem& b);
};

size_t qHash(const ConversationItem& item, size_t seed = 0);

// The fields in order, the reply target as a presence flag followed by the
// whole item in the same layout; the reactions follow the reply target. A
// chain therefore lies on the wire as every item's head down to the last,
// then the reactions from the last item back up to the first.
template <>
struct Codec<ConversationItem> {
    // id, sender flag, direction, status, edited, forwarded, timestamp,
    // payload tag, read, reply flag, reaction count.
    static constexpr qsizetype minSize = 20 + 1 + 4 + 4 + 1 + 1 + 8 + 4 + 1 + 1 + 4;
    static ConversationItem read(ByteReader& r);
    static void write(ArgumentBuffer& b, const ConversationItem& item);
};

} // namespace mervanta
