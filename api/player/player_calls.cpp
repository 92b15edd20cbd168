/*
 * Starts playback and recording as streams of state handles, forwarding the borrowed player
 * without keeping anything.
 */
#include "api/player/player_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<PlayerState> PlayerCalls::playAudio(const Player& player, const Attachment::Stored& voiceNote)
{
    // The braces copy the stored case into a full Attachment, so the argument passed on has the
    // union type.
    return CoreCalls::stream<PlayerState>(fn::Player_playAudio, player, Attachment{voiceNote});
}

Stream<RecorderState> PlayerCalls::recordAudio(const Player& player)
{
    return CoreCalls::stream<RecorderState>(fn::Player_recordAudio, player);
}

} // namespace mervanta
