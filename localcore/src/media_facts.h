#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace localcore {

// Facts about a picture or a voice note, read from the file's own headers:
// the picture's size in pixels, or the sound's length. Files of other kinds
// (or whose headers cannot be read) have none.
struct MediaFacts {
    enum class Kind : int32_t { None = 0, Image = 1, VoiceNote = 2 };

    Kind kind = Kind::None;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t durationMs = 0;

    // `head` is the start of the file, `tail` its end (they may overlap or be
    // the same bytes for a small file); `type` is the detected media type.
    static MediaFacts read(const std::string& type, std::span<const uint8_t> head, std::span<const uint8_t> tail,
                           uint64_t fileSize);

    friend bool operator==(const MediaFacts&, const MediaFacts&) = default;
};

} // namespace localcore
