#pragma once

#include "api/devices/device_kind.h"

#include <QList>
#include <QString>

#include <optional>

namespace mervanta {

// The audio route last reported for the current call, so the call screen can
// keep showing it while a snapshot carries no current device (between a
// device change and the core library's next report).
class CallAudioRoute {
public:
    // A different call id (either may be none) forgets the remembered kind;
    // a given kind is then remembered.
    void report(const std::optional<QString>& callId, std::optional<DeviceKind> kind);
    // The given kind; else the remembered one while it is still available;
    // else none.
    std::optional<DeviceKind> shown(std::optional<DeviceKind> kind, const QList<DeviceKind>& available) const;

    const std::optional<QString>& callId() const { return m_callId; }
    std::optional<DeviceKind> rememberedKind() const { return m_kind; }

private:
    std::optional<QString> m_callId;
    std::optional<DeviceKind> m_kind;
};

} // namespace mervanta
