#pragma once

#include "api/handles/handle_types.h"

#include <QString>

#include <cstdint>

namespace mervanta {

// The read-only operations of a camera or of the muted video device
// (synchronous). Read them before the device is moved by
// PhoneStateCalls::selectVideo; afterwards they fail with a
// DisposedHandleError.
class VideoDeviceCalls {
public:
    static int64_t id(const VideoDevice& device); // 127
    static QString name(const VideoDevice& device); // 128, for display and the log
};

} // namespace mervanta
