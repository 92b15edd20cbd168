#pragma once

#include "api/attachments/attachment_media_info.h"
#include "api/calls/call_end_reason.h"
#include "api/codec/union_codec.h"
#include "api/conversations/group_notification.h"

#include <QString>
#include <QUuid>

#include <array>
#include <chrono>
#include <optional>
#include <tuple>
#include <variant>

namespace mervanta {

// The content of a conversation item.
struct ConversationPayload {
    // Deleted for everyone; shown as a deleted-message line.
    struct Deleted {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const Deleted&, const Deleted&) = default;
    };
    struct Text {
        // The most UTF-8 bytes of a text read from the core: sixteen times
        // what a message may hold. A longer text (a peer's core may send
        // one) is cut there, at a whole character, with "…" after it,
        // before anything of the rest is checked or copied.
        static constexpr qsizetype maxReadBytes = 16 * 64 * 1024;
        QString contents;
        static constexpr std::array fieldNames = {"contents"};
        auto fields() { return std::tie(contents); }
        auto fields() const { return std::tie(contents); }
        friend bool operator==(const Text&, const Text&) = default;
    };
    // A file, picture, video or voice note; `id` is its identifier in the
    // attachment list, through which it is read.
    struct Attachment {
        QUuid id;
        std::optional<AttachmentMediaInfo> media;
        static constexpr std::array fieldNames = {"id", "media"};
        auto fields() { return std::tie(id, media); }
        auto fields() const { return std::tie(id, media); }
        friend bool operator==(const Attachment&, const Attachment&) = default;
    };
    // A contact card.
    struct SharedContact {
        QString display;
        QString alias;
        std::optional<QString> email;
        std::optional<QUuid> picture;
        static constexpr std::array fieldNames = {"display", "alias", "email", "picture"};
        auto fields() { return std::tie(display, alias, email, picture); }
        auto fields() const { return std::tie(display, alias, email, picture); }
        friend bool operator==(const SharedContact&, const SharedContact&) = default;
    };
    // The peer's key changed; the new fingerprint when known.
    struct KeyChangedNotification {
        std::optional<QString> fingerprint;
        static constexpr std::array fieldNames = {"fingerprint"};
        auto fields() { return std::tie(fingerprint); }
        auto fields() const { return std::tie(fingerprint); }
        friend bool operator==(const KeyChangedNotification&, const KeyChangedNotification&) = default;
    };
    struct GroupEvent {
        GroupNotification notification;
        static constexpr std::array fieldNames = {"notification"};
        auto fields() { return std::tie(notification); }
        auto fields() const { return std::tie(notification); }
        friend bool operator==(const GroupEvent&, const GroupEvent&) = default;
    };
    // A call record: without endReason the call is still in progress.
    struct CallLog {
        bool videoCall = false;
        std::optional<CallEndReason> endReason;
        std::chrono::microseconds duration{0};
        static constexpr std::array fieldNames = {"videoCall", "endReason", "duration"};
        auto fields() { return std::tie(videoCall, endReason, duration); }
        auto fields() const { return std::tie(videoCall, endReason, duration); }
        friend bool operator==(const CallLog&, const CallLog&) = default;
    };

    using Variants =
        std::variant<Deleted, Text, Attachment, SharedContact, KeyChangedNotification, GroupEvent, CallLog>;
    Variants value;

    // "ConversationPayload.text(contents: hello)", "ConversationPayload.deleted()";
    // a duration prints as its count of microseconds.
    QString toString() const;

    static constexpr const char* typeName = "ConversationPayload";
    static constexpr std::array variantNames = {"deleted",  "text", "attachment", "sharedContact",
                                                "keyChangedNotification", "groupNotification", "callLog"};
    friend bool operator==(const ConversationPayload&, const ConversationPayload&) = default;
};

size_t qHash(const ConversationPayload& payload, size_t seed = 0);

template <>
struct Codec<ConversationPayload::Text> {
    static constexpr qsizetype minSize = 4;
    static ConversationPayload::Text read(ByteReader& r)
    {
        bool cut = false;
        QString contents = r.readTextPrefix(ConversationPayload::Text::maxReadBytes, &cut);
        if (cut) {
            contents += QChar(u'\u2026');
        }
        return {std::move(contents)};
    }
    static void write(ArgumentBuffer& b, const ConversationPayload::Text& v) { Codec<QString>::write(b, v.contents); }
};

} // namespace mervanta
