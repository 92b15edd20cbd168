#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// A picture as straight RGBA: `height` rows from top to bottom, each of
// `width` pixels from left to right, four bytes per pixel (red, green, blue,
// alpha), no padding.
struct Image {
    QByteArray pixels;
    uint32_t width = 0;
    uint32_t height = 0;

    // True when there is a picture to show: pixels that fill exactly
    // width x height. An empty pixel buffer means no picture; a buffer of
    // another size is treated the same, so that nothing reads past its end.
    bool hasPicture() const { return !pixels.isEmpty() && uint64_t(pixels.size()) == uint64_t(4) * width * height; }

    static constexpr const char* typeName = "Image";
    static constexpr std::array fieldNames = {"pixels", "width", "height"};
    auto fields() { return std::tie(pixels, width, height); }
    auto fields() const { return std::tie(pixels, width, height); }
    friend bool operator==(const Image&, const Image&) = default;
};

} // namespace mervanta
