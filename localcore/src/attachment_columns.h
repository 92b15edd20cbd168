#pragma once

#include "media_facts.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace localcore {

class SqliteStatement;

// The columns that the profile's and the service's attachment tables share,
// in this order: name, size, media type, then the media facts as kind,
// width, height and duration.
class AttachmentColumns {
public:
    static constexpr int kCount = 7;
    static constexpr const char* kNames = "name, size, mimetype, media_kind, media_width, media_height, media_duration";
    // Their definitions in a CREATE TABLE statement, each followed by a comma.
    static constexpr const char* kDefinitions = R"(
    name TEXT NOT NULL,
    size INTEGER NOT NULL,
    mimetype TEXT NOT NULL,
    media_kind INTEGER NOT NULL,
    media_width INTEGER NOT NULL,
    media_height INTEGER NOT NULL,
    media_duration INTEGER NOT NULL,)";

    struct Facts {
        std::string name;
        int64_t size = 0;
        std::string mimetype;
        MediaFacts media;
    };

    // The facts as one value, for storing them sealed: the columns then hold
    // blanks (an empty name and type, zeros).
    static std::vector<uint8_t> encode(const Facts& facts);
    // Nothing for bytes that do not read as facts.
    static std::optional<Facts> decode(std::span<const uint8_t> bytes);

    // Binds the facts to the parameters first .. first + kCount - 1.
    static void bind(SqliteStatement& statement, int first, const Facts& facts);
    // Reads them from the columns first .. first + kCount - 1.
    static Facts read(const SqliteStatement& row, int first);
};

} // namespace localcore
