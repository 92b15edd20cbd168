/*
 * Holds either plain success or an error with a kind and a message, told apart by isOk().
 */
#pragma once

#include "api/codec/union_codec.h"

#include <QString>

#include <array>
#include <tuple>
#include <variant>

namespace mervanta {

// The result of writing or exporting a part of a contents file.
struct PartResult {
    using Ok = FieldlessVariant<0>;
    struct Error {
        QString kind;
        QString message;
        static constexpr std::array fieldNames = {"kind", "message"};
        auto fields() { return std::tie(kind, message); }
        auto fields() const { return std::tie(kind, message); }
        friend bool operator==(const Error&, const Error&) = default;
    };

    using Variants = std::variant<Ok, Error>;
    // A default-made result holds Ok, the first alternative, so isOk() is true until an Error is
    // assigned.
    Variants value;

    bool isOk() const { return std::holds_alternative<Ok>(value); }

    static constexpr const char* typeName = "PartResult";
    // Same order as Variants: index 0 is "ok", 1 is "error".
    static constexpr std::array variantNames = {"ok", "error"};
    friend bool operator==(const PartResult&, const PartResult&) = default;
};

} // namespace mervanta
