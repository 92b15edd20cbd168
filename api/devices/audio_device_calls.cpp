#include "api/devices/audio_device_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t AudioDeviceCalls::id(const AudioDevice& device)
{
    return CoreCalls::sync<int64_t>(25, device);
}

DeviceKind AudioDeviceCalls::kind(const AudioDevice& device)
{
    return CoreCalls::sync<DeviceKind>(26, device);
}

QString AudioDeviceCalls::name(const AudioDevice& device)
{
    return CoreCalls::sync<QString>(27, device);
}

} // namespace mervanta
