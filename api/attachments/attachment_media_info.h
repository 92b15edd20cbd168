/*
 * Models a two-way choice as a std::variant whose alternatives describe their own fields for the
 * codec. The order of alternatives matches variantNames, and each fields() tuple matches its
 * fieldNames, so these pairs must change together.
 */
#pragma once

#include "api/attachments/image_dimensions.h"
#include "api/codec/union_codec.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <variant>

namespace mervanta {

// Facts about a picture or a voice note.
struct AttachmentMediaInfo {
    // Carries only the dimensions, no pixels.
    struct Image {
        ImageDimensions dimensions;
        static constexpr std::array fieldNames = {"dimensions"};
        auto fields() { return std::tie(dimensions); }
        auto fields() const { return std::tie(dimensions); }
        friend bool operator==(const Image&, const Image&) = default;
    };
    struct VoiceNote {
        // Length in milliseconds; unsigned on the wire.
        uint64_t durationMs;
        // A voice note of one and a half minutes has the value 90000.
        static constexpr std::array fieldNames = {"durationMs"};
        auto fields() { return std::tie(durationMs); }
        auto fields() const { return std::tie(durationMs); }
        friend bool operator==(const VoiceNote&, const VoiceNote&) = default;
    };

    using Variants = std::variant<Image, VoiceNote>;
    // Index 0 is Image and index 1 is VoiceNote; a default-constructed value holds an Image.
    Variants value;

    static constexpr const char* typeName = "AttachmentMediaInfo";
    static constexpr std::array variantNames = {"image", "voiceNote"};
    friend bool operator==(const AttachmentMediaInfo&, const AttachmentMediaInfo&) = default;
};

} // namespace mervanta
