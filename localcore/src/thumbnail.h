#pragma once

#include "rgba_image.h"

#include <cstdint>

namespace localcore {

// Thumbnails of pictures: the picture scaled down (never up) to fit inside
// a box, keeping its proportions; each thumbnail pixel is the average of the
// picture pixels it covers.
class Thumbnail {
public:
    // An invalid picture or an empty box gives an invalid image.
    static RgbaImage fit(const RgbaImage& picture, uint32_t boxWidth, uint32_t boxHeight);
};

} // namespace localcore
