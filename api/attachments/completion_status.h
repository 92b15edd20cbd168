#pragma once

#include "api/codec/union_codec.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <variant>

namespace mervanta {

// The state of an attachment's transfer.
struct CompletionStatus {
    // The transfer is not finished.
    using Pending = FieldlessVariant<0>;
    // The transfer is finished.
    using Completed = FieldlessVariant<1>;
    // The transfer failed; the number is the core library's.
    struct Error {
        int32_t status;
        static constexpr std::array fieldNames = {"status"};
        auto fields() { return std::tie(status); }
        auto fields() const { return std::tie(status); }
        friend bool operator==(const Error&, const Error&) = default;
    };

    using Variants = std::variant<Pending, Completed, Error>;
    Variants value;

    bool isCompleted() const { return std::holds_alternative<Completed>(value); }

    static constexpr const char* typeName = "CompletionStatus";
    static constexpr std::array variantNames = {"pending", "completed", "error"};
    friend bool operator==(const CompletionStatus&, const CompletionStatus&) = default;
};

} // namespace mervanta
