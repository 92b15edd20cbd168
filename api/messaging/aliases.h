#pragma once

#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// The user's own aliases; fields in wire order, each absent when none is set.
struct Aliases {
    std::optional<QString> email;
    std::optional<QString> handle;

    static constexpr const char* typeName = "Aliases";
    static constexpr std::array fieldNames = {"email", "handle"};
    auto fields() { return std::tie(email, handle); }
    auto fields() const { return std::tie(email, handle); }
    friend bool operator==(const Aliases&, const Aliases&) = default;
};

} // namespace mervanta
