/*
 * Searches the whole list once per preferred kind, so preference outranks position: {headset,
 * combined} gives 1.
 */
#include "api/devices/audio_device_choice.h"

namespace mervanta {

std::optional<qsizetype> AudioDeviceChoice::pick(const QList<DeviceKind>& kinds)
{
    for (const DeviceKind preferred : {DeviceKind::combined, DeviceKind::headset, DeviceKind::bluetooth}) {
        const qsizetype index = kinds.indexOf(preferred);
        if (index >= 0) {
            return index;
        }
    }
    // Index 0 below needs at least one element.
    if (kinds.isEmpty()) {
        return std::nullopt;
    }
    return 0;
}

} // namespace mervanta
