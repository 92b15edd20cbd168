#pragma once

#include "api/attachments/attachment_read_error.h"
#include "api/codec/union_codec.h"

#include <QByteArray>

#include <array>
#include <tuple>
#include <variant>

namespace mervanta {

// The result of reading a whole stored file: its decrypted content, or why
// reading failed.
struct ReadAll {
    struct Ok {
        QByteArray bytes;
        static constexpr std::array fieldNames = {"bytes"};
        auto fields() { return std::tie(bytes); }
        auto fields() const { return std::tie(bytes); }
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    struct Error {
        AttachmentReadError error;
        static constexpr std::array fieldNames = {"error"};
        auto fields() { return std::tie(error); }
        auto fields() const { return std::tie(error); }
        friend bool operator==(const Error&, const Error&) = default;
    };

    using Variants = std::variant<Ok, Error>;
    Variants value;

    // The content, or null when reading failed.
    const QByteArray* bytes() const
    {
        const Ok* ok = std::get_if<Ok>(&value);
        return ok ? &ok->bytes : nullptr;
    }

    static constexpr const char* typeName = "ReadAll";
    static constexpr std::array variantNames = {"ok", "error"};
    friend bool operator==(const ReadAll&, const ReadAll&) = default;
};

} // namespace mervanta
