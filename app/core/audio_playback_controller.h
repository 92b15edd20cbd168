#pragma once

#include "api/handles/handle_types.h"

#include <functional>
#include <optional>

namespace mervanta {

// The voice-note playback controller. It asks its supplier for the core
// player the first time it needs one. Minimal for now: what the session
// service calls; voice-note playback completes it.
class AudioPlaybackController {
public:
    explicit AudioPlaybackController(std::function<Player()> playerSupplier);

    // Pauses the voice note that plays, when one is loaded and neither
    // paused nor ended; otherwise does nothing.
    void pauseActive();

    bool hasActive() const { return m_active.has_value(); }

private:
    std::function<Player()> m_playerSupplier;
    std::optional<PlayerState> m_active;
    bool m_paused = false;
    bool m_ended = false;
};

} // namespace mervanta
