#pragma once

#include <cstdint>
#include <string>

namespace localcore {

// A camera as the core offers it, or the placeholder that mutes the video.
struct VideoSource {
    int64_t id = 0;
    std::string name;
};

// The muted video device (App.mutedVideoDevice): not a camera, so it has an
// id no camera has; selecting it turns the own camera off.
inline constexpr int64_t kMutedVideoDeviceId = -1;

} // namespace localcore
