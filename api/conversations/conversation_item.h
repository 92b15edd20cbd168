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
    // The item this one answers, complete with its own reply target.
    std::shared_ptr<const ConversationItem> replyTo;
    // One (user, reaction text) pair per reacting user.
    QList<std::pair<Uid, QString>> reactions;

    auto fields()
    {
        return std::tie(id, sender, direction, status, edited, forwarded, timestamp, payload, read, replyTo,
                        reactions);
    }
    auto fields() const
    {
        return std::tie(id, sender, direction, status, edited, forwarded, timestamp, payload, read, replyTo,
                        reactions);
    }

    // Every field by value, the reply target included.
    friend bool operator==(const ConversationItem& a, const ConversationItem& b);
};

size_t qHash(const ConversationItem& item, size_t seed = 0);

// The reply target: a presence flag, then the whole item in the same layout.
// The chain is as deep as the core delivered it.
template <>
struct Codec<std::shared_ptr<const ConversationItem>> {
    static constexpr qsizetype minSize = 1;
    static std::shared_ptr<const ConversationItem> read(ByteReader& r)
    {
        if (!r.readBool()) {
            return nullptr;
        }
        return std::make_shared<const ConversationItem>(Codec<ConversationItem>::read(r));
    }
    static void write(ArgumentBuffer& b, const std::shared_ptr<const ConversationItem>& v)
    {
        b.appendByte(v ? 1 : 0);
        if (v) {
            Codec<ConversationItem>::write(b, *v);
        }
    }
};

} // namespace mervanta
