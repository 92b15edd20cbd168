#pragma once

#include <cstdint>
#include <string>

namespace localcore {

// A camera as the core offers it, or the placeholder that mutes the video.
struct VideoSource {
    int64_t id = 0;
    std::string name;
};

} // namespace localcore
