/*
 * Forwards each video device query to the core library as a synchronous call on the borrowed
 * handle.
 */
#include "api/devices/video_device_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t VideoDeviceCalls::id(const VideoDevice& device)
{
    return CoreCalls::sync<int64_t>(fn::VideoDevice_id, device);
}

QString VideoDeviceCalls::name(const VideoDevice& device)
{
    return CoreCalls::sync<QString>(fn::VideoDevice_name, device);
}

} // namespace mervanta
