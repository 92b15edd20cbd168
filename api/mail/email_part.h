#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// One part of a contents file, addressed by its position in the latest
// parts list (0 is the body).
struct EmailPart {
    QString name;
    // Main type and subtype joined by "/".
    QString mimeType;
    int64_t size = 0;

    static constexpr const char* typeName = "EmailPart";
    static constexpr std::array fieldNames = {"name", "mimeType", "size"};
    auto fields() { return std::tie(name, mimeType, size); }
    auto fields() const { return std::tie(name, mimeType, size); }
    friend bool operator==(const EmailPart&, const EmailPart&) = default;
};

} // namespace mervanta
