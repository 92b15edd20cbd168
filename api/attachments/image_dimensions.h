#pragma once

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// A picture's size in pixels; the chat sizes an image bubble from the ratio
// before the thumbnail arrives.
struct ImageDimensions {
    uint32_t width = 0;
    uint32_t height = 0;

    static constexpr const char* typeName = "ImageDimensions";
    static constexpr std::array fieldNames = {"width", "height"};
    auto fields() { return std::tie(width, height); }
    auto fields() const { return std::tie(width, height); }
    friend bool operator==(const ImageDimensions&, const ImageDimensions&) = default;
};

} // namespace mervanta
