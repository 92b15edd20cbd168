#pragma once

#include "api/devices/device_kind.h"

#include <QList>

#include <optional>

namespace mervanta {

// The audio endpoint a call starts on when none is in use: the first
// `combined` device, else the first `headset`, else the first `bluetooth`,
// else the first of the list; nothing for an empty list.
class AudioDeviceChoice {
public:
    // Index into the list whose kinds are given, in list order.
    static std::optional<qsizetype> pick(const QList<DeviceKind>& kinds);
};

} // namespace mervanta
