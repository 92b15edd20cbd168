/*
 * Shrinks a picture by area averaging in integer arithmetic. The output size is settled first;
 * then each output pixel is mapped back to a block of source pixels and stores the mean of each
 * channel. Sizes are widened to 64 bits before they are multiplied, as the product of two 32-bit
 * sizes can overflow 32 bits.
 */
#include "thumbnail.h"

#include <algorithm>

namespace localcore {

RgbaImage Thumbnail::fit(const RgbaImage& picture, uint32_t boxWidth, uint32_t boxHeight)
{
    if (!picture.isValid() || boxWidth == 0 || boxHeight == 0)
        return {};
    // Scale by the smaller of the two ratios, never above 1.
    uint32_t width = picture.width;
    uint32_t height = picture.height;
    if (width > boxWidth || height > boxHeight) {
        // Compares the two ratios by cross-multiplying, without division. For 400x200 in a 100x100
        // box, 40000 >= 20000, so the width decides and the result is 100x50.
        if (static_cast<uint64_t>(width) * boxHeight >= static_cast<uint64_t>(height) * boxWidth) {
            // At least 1, as a very flat picture would round to nothing: 1000x2 in a 100x100 box
            // gives 2 * 100 / 1000 = 0.
            height = static_cast<uint32_t>(std::max<uint64_t>(1, static_cast<uint64_t>(height) * boxWidth / width));
            width = boxWidth;
        } else {
            width = static_cast<uint32_t>(std::max<uint64_t>(1, static_cast<uint64_t>(width) * boxHeight / height));
            height = boxHeight;
        }
    }
    RgbaImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t y0 = static_cast<uint32_t>(static_cast<uint64_t>(y) * picture.height / height);
        // One row's end is the next row's start, so the blocks leave no gap and do not overlap: 5
        // source rows over 2 output rows give rows 0-1 and 2-4.
        const uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>(static_cast<uint64_t>(y + 1) * picture.height / height));
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t x0 = static_cast<uint32_t>(static_cast<uint64_t>(x) * picture.width / width);
            const uint32_t x1 = std::max(x0 + 1, static_cast<uint32_t>(static_cast<uint64_t>(x + 1) * picture.width / width));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint32_t sy = y0; sy < y1; ++sy) {
                const uint8_t* row = picture.pixels.data() + (static_cast<size_t>(sy) * picture.width + x0) * 4;
                for (uint32_t sx = x0; sx < x1; ++sx, row += 4) {
                    for (int c = 0; c < 4; ++c)
                        sum[c] += row[c];
                }
            }
            const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
            uint8_t* pixel = out.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives 9
            // / 4 = 2, not 1.
            for (int c = 0; c < 4; ++c)
                pixel[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

} // namespace localcore
