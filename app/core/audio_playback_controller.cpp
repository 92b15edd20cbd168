#include "app/core/audio_playback_controller.h"

#include "api/player/player_state_calls.h"

namespace mervanta {

AudioPlaybackController::AudioPlaybackController(std::function<Player()> playerSupplier)
    : m_playerSupplier(std::move(playerSupplier))
{
}

void AudioPlaybackController::pauseActive()
{
    if (!m_active || m_paused || m_ended)
        return;
    PlayerStateCalls::setPaused(*m_active, true);
    m_paused = true;
}

} // namespace mervanta
