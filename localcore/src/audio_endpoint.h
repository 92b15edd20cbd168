#pragma once

#include <cstdint>
#include <string>

namespace localcore {

// An audio endpoint a call can use: its stable identifier, its kind (the
// DeviceKind index: 0 headset, 1 bluetooth, 2 earpiece, 3 loudspeaker,
// 4 unspecified, 5 combined) and its name for display.
struct AudioEndpoint {
    int64_t id = 0;
    int32_t kind = 4;
    std::string name;

    static constexpr int32_t kKindCount = 6;
};

} // namespace localcore
