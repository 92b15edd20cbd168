#include "api/devices/video_device_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t VideoDeviceCalls::id(const VideoDevice& device)
{
    return CoreCalls::sync<int64_t>(127, device);
}

QString VideoDeviceCalls::name(const VideoDevice& device)
{
    return CoreCalls::sync<QString>(128, device);
}

} // namespace mervanta
