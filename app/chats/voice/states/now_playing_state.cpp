/*
 * Presents whatever the playback controller is playing, independent of any bubble or attachment.
 * Getters read the controller live, its changed signal is passed on to refresh the bindings, and
 * the button and seek calls go straight to it. The controller is held weakly, so once it is
 * destroyed the bar counts as not shown and the calls do nothing.
 */
#include "app/chats/voice/states/now_playing_state.h"

#include "app/core/audio_playback_controller.h"
#include "app/core/core_service.h"
#include "app/utils/formatters.h"

#include <algorithm>
#include <cmath>

namespace mervanta {

NowPlayingState::NowPlayingState(QObject* parent)
    : NowPlayingState(&CoreService::instance().audioPlaybackController(), parent)
{
}

NowPlayingState::NowPlayingState(AudioPlaybackController* controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
    // The controller must not be null here, unlike in the methods below, which check for it.
    connect(controller, &AudioPlaybackController::changed, this, &NowPlayingState::changed);
}

bool NowPlayingState::shown() const
{
    return m_controller && m_controller->hasActivePlayback();
}

bool NowPlayingState::playing() const
{
    return m_controller && m_controller->isPlaying();
}

qreal NowPlayingState::positionMs() const
{
    return m_controller ? std::floor(m_controller->positionMs()) : 0.0;
}

qreal NowPlayingState::totalMs() const
{
    // The minimum of 1 keeps the total usable as a divisor while the length is still 0.
    return std::max<qreal>(1.0, m_controller ? std::floor(m_controller->durationMs()) : 0.0);
}

QString NowPlayingState::text() const
{
    if (!m_controller)
        return QString();
    using std::chrono::microseconds;
    // Fractions of a millisecond are dropped before scaling: 61500.7 ms becomes 61500000 µs. The
    // length is read from the controller and not from totalMs, whose minimum of 1 is meant for the
    // bar.
    return formatDuration(microseconds(qint64(positionMs()) * 1000)) + QStringLiteral(" / ")
         + formatDuration(microseconds(qint64(std::floor(m_controller->durationMs())) * 1000));
}

void NowPlayingState::toggle()
{
    if (m_controller)
        m_controller->toggleActive();
}

void NowPlayingState::stop()
{
    if (m_controller)
        m_controller->stop();
}

void NowPlayingState::seek(qreal ms)
{
    if (m_controller)
        m_controller->seek(std::chrono::milliseconds(qint64(ms)));
}

} // namespace mervanta

#include "moc_now_playing_state.cpp"
