/*
 * Turns vertical drag steps into a sheet offset held at or above zero; a release either asks to
 * close, leaving the offset for reset to clear, or returns it to zero.
 */
#include "app/calls/states/audio_device_panel_drag.h"

#include <algorithm>

namespace mervanta {

void AudioDevicePanelDrag::reset()
{
    if (m_offset == 0)
        return;
    m_offset = 0;
    emit offsetChanged();
}

void AudioDevicePanelDrag::drag(double dy)
{
    const double next = std::max(0.0, m_offset + dy);
    if (next == m_offset)
        return;
    m_offset = next;
    emit offsetChanged();
}

bool AudioDevicePanelDrag::release(double velocityY)
{
    // Both limits are exclusive: 60 px exactly still snaps back.
    if (m_offset > closeDistance || velocityY > closeSpeed) {
        emit closeRequested();
        return true;
    }
    const double from = m_offset;
    m_offset = 0;
    emit offsetChanged();
    emit snapBack(from);
    return false;
}

} // namespace mervanta

#include "moc_audio_device_panel_drag.cpp"
