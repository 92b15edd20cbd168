#pragma once

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// The signed-in user's own profile; fields in wire order.
struct Profile {
    // Display name; where it is absent the main alias is shown.
    std::optional<QString> display;
    // A second text of the core's profile: never read, always sent absent.
    std::optional<QString> otherText;
    // Identifier of the stored attachment that holds the picture; absent for
    // no picture.
    std::optional<QUuid> picture;

    static constexpr const char* typeName = "Profile";
    static constexpr std::array fieldNames = {"display", "otherText", "picture"};
    auto fields() { return std::tie(display, otherText, picture); }
    auto fields() const { return std::tie(display, otherText, picture); }
    friend bool operator==(const Profile&, const Profile&) = default;
};

} // namespace mervanta
