#pragma once

#include "api/codec/union_codec.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <tuple>
#include <variant>

namespace mervanta {

// A mail folder: one of the six system folders, or a folder that the user
// created, named by `name`. Equal values are the same variant with, for
// `other`, the same name character for character; the hash follows, so
// folders can key caches and subscriptions.
struct EmailFolder {
    using Inbox = FieldlessVariant<0>;
    using Archived = FieldlessVariant<1>;
    using Outbox = FieldlessVariant<2>;
    using Sent = FieldlessVariant<3>;
    using Draft = FieldlessVariant<4>;
    using Trash = FieldlessVariant<5>;
    struct Other {
        QString name;
        static constexpr std::array fieldNames = {"name"};
        auto fields() { return std::tie(name); }
        auto fields() const { return std::tie(name); }
        friend bool operator==(const Other&, const Other&) = default;
    };

    using Variants = std::variant<Inbox, Archived, Outbox, Sent, Draft, Trash, Other>;
    Variants value;

    // The user folder's name, or null for a system folder.
    const QString* otherName() const
    {
        const Other* other = std::get_if<Other>(&value);
        return other ? &other->name : nullptr;
    }

    static constexpr const char* typeName = "EmailFolder";
    static constexpr std::array variantNames = {"inbox", "archived", "outbox", "sent", "draft", "trash", "other"};
    friend bool operator==(const EmailFolder&, const EmailFolder&) = default;
};

inline size_t qHash(const EmailFolder& folder, size_t seed = 0) noexcept
{
    const QString* name = folder.otherName();
    return qHashMulti(seed, folder.value.index(), name ? *name : QString());
}

} // namespace mervanta

template <>
struct std::hash<mervanta::EmailFolder> {
    std::size_t operator()(const mervanta::EmailFolder& folder) const noexcept { return qHash(folder); }
};
