/*
 * Forwards each query about an audio endpoint to the core library as one synchronous call, with
 * the template argument fixing the result type; nothing is cached here.
 */
#include "api/devices/audio_device_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t AudioDeviceCalls::id(const AudioDevice& device)
{
    return CoreCalls::sync<int64_t>(fn::AudioDevice_id, device);
}

DeviceKind AudioDeviceCalls::kind(const AudioDevice& device)
{
    return CoreCalls::sync<DeviceKind>(fn::AudioDevice_kind, device);
}

QString AudioDeviceCalls::name(const AudioDevice& device)
{
    return CoreCalls::sync<QString>(fn::AudioDevice_name, device);
}

} // namespace mervanta
