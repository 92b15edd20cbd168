#pragma once

#include "api/codec/union_codec.h"
#include "api/mail/email_folder.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>
#include <variant>

namespace mervanta {

// Where setFolder moves a mail; sent inside an optional, and no tag returns
// the mail to its own system folder.
struct EmailFolderTag {
    using Archived = FieldlessVariant<0>;
    using Trash = FieldlessVariant<1>;
    // A user folder, named like the folder itself.
    using Other = EmailFolder::Other;

    using Variants = std::variant<Archived, Trash, Other>;
    Variants value;

    // The tag of a target folder: `archived` for the archive, `trash` for
    // the trash, `other` with the same name for a user folder, and no tag
    // for inbox, outbox, sent and draft.
    static std::optional<EmailFolderTag> forFolder(const EmailFolder& folder)
    {
        if (std::holds_alternative<EmailFolder::Archived>(folder.value)) {
            return EmailFolderTag{Archived{}};
        }
        if (std::holds_alternative<EmailFolder::Trash>(folder.value)) {
            return EmailFolderTag{Trash{}};
        }
        if (const QString* name = folder.otherName()) {
            return EmailFolderTag{Other{*name}};
        }
        return std::nullopt;
    }

    static constexpr const char* typeName = "EmailFolderTag";
    static constexpr std::array variantNames = {"archived", "trash", "other"};
    friend bool operator==(const EmailFolderTag&, const EmailFolderTag&) = default;
};

} // namespace mervanta
