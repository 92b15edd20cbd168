#include "app/core/audio_api.h"

namespace mervanta {

AudioApi AudioApiExtension::fromStored(std::optional<long long> value)
{
    if (value == 1)
        return AudioApi::aaudio;
    if (value == 2)
        return AudioApi::openSles;
    if (value == 3)
        return AudioApi::androidMedia;
    return AudioApi::autoDetect;
}

} // namespace mervanta
