#pragma once

#include "api/devices/device_kind.h"
#include "api/handles/handle_types.h"

#include <QString>

#include <cstdint>

namespace mervanta {

// The read-only operations of an audio endpoint (synchronous).
class AudioDeviceCalls {
public:
    // Stable across phone snapshots: two handles with the same id are the
    // same endpoint.
    static int64_t id(const AudioDevice& device);
    static DeviceKind kind(const AudioDevice& device); // 26
    static QString name(const AudioDevice& device); // 27, for display
};

} // namespace mervanta
