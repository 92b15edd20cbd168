#pragma once

#include "rgba_image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace localcore {

// Pictures between their file forms and straight RGBA: PNG both ways
// (libpng), JPEG read only (libjpeg). Pictures larger than kMaxPixels are
// not decoded, so a hostile header cannot make the core allocate gigabytes.
class PictureCodec {
public:
    static constexpr uint64_t kMaxPixels = 48ull * 1024 * 1024;

    // Nothing when the image is not valid or cannot be encoded.
    static std::optional<std::vector<uint8_t>> encodePng(const RgbaImage& image);
    // PNG or JPEG content; nothing for anything else or a damaged file.
    static std::optional<RgbaImage> decode(std::span<const uint8_t> file);
};

} // namespace localcore
