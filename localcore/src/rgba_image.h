#pragma once

#include <cstdint>
#include <vector>

namespace localcore {

// A picture as straight RGBA rows, top to bottom, four bytes per pixel.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    bool isValid() const
    {
        return width > 0 && height > 0 && pixels.size() == static_cast<uint64_t>(width) * height * 4;
    }
};

} // namespace localcore
