#pragma once

#include "api/async/stream.h"
#include "api/attachments/attachment.h"
#include "api/handles/handle_types.h"

namespace mervanta {

// The operations of the voice-note player and recorder; the player goes
// first, borrowed.
class PlayerCalls {
public:
    // Plays a stored voice note at once; a new state after every change,
    // the newest describing the playback, until cancelled. Sent as the
    // attachment's stored variant.
    static Stream<PlayerState> playAudio(const Player& player, const Attachment::Stored& voiceNote);
    // Records at once; a new state after every change, until cancelled.
    static Stream<RecorderState> recordAudio(const Player& player);
};

} // namespace mervanta
