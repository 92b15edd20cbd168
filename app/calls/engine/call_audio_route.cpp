/*
 * Remembers the device kind last reported for one call and offers it as a fallback, if still
 * available, when the caller has no current kind.
 */
#include "app/calls/engine/call_audio_route.h"

namespace mervanta {

void CallAudioRoute::report(const std::optional<QString>& callId, std::optional<DeviceKind> kind)
{
    if (callId != m_callId) {
        m_callId = callId;
        m_kind.reset();
    }
    if (kind)
        m_kind = kind;
}

std::optional<DeviceKind> CallAudioRoute::shown(std::optional<DeviceKind> kind, const QList<DeviceKind>& available) const
{
    if (kind)
        return kind;
    if (m_kind && available.contains(*m_kind))
        return m_kind;
    return std::nullopt;
}

} // namespace mervanta
