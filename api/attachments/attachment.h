#pragma once

#include "api/attachments/attachment_direction.h"
#include "api/attachments/attachment_metadata.h"
#include "api/attachments/completion_status.h"
#include "api/codec/union_codec.h"
#include "api/handles/handle_types.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <tuple>
#include <variant>

namespace mervanta {

// The state of one stored attachment. Decoded from the attachment streams
// and encoded (its stored variant) as the argument of Player.playAudio.
struct Attachment {
    // Not usable yet: `current` of `total` is the core library's progress.
    struct Pending {
        int64_t current;
        int64_t total;
        static constexpr std::array fieldNames = {"current", "total"};
        auto fields() { return std::tie(current, total); }
        auto fields() const { return std::tie(current, total); }
        friend bool operator==(const Pending&, const Pending&) = default;
    };
    // Storing or looking up the attachment failed.
    struct Error {
        QString message;
        static constexpr std::array fieldNames = {"message"};
        auto fields() { return std::tie(message); }
        auto fields() const { return std::tie(message); }
        friend bool operator==(const Error&, const Error&) = default;
    };
    // No attachment with the requested id is available.
    using Absent = FieldlessVariant<2>;
    // The stored attachment (the variant named "attachment"). Its handle is
    // new with every item, so callers compare attachments by `id`.
    struct Stored {
        AttachmentReady attachment;
        QUuid id;
        AttachmentMetadata metadata;
        AttachmentDirection direction;
        bool paused = false;
        CompletionStatus completion;
        static constexpr std::array fieldNames = {"attachment", "id", "metadata", "direction", "paused", "completion"};
        auto fields() { return std::tie(attachment, id, metadata, direction, paused, completion); }
        auto fields() const { return std::tie(attachment, id, metadata, direction, paused, completion); }
        friend bool operator==(const Stored&, const Stored&) = default;
    };

    using Variants = std::variant<Pending, Error, Absent, Stored>;
    Variants value;

    // The stored attachment, or null for the other variants.
    const Stored* stored() const { return std::get_if<Stored>(&value); }

    static constexpr const char* typeName = "Attachment";
    static constexpr std::array variantNames = {"pending", "error", "absent", "attachment"};
    friend bool operator==(const Attachment&, const Attachment&) = default;
};

} // namespace mervanta
