#include "api/player/player_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<PlayerState> PlayerCalls::playAudio(const Player& player, const Attachment::Stored& voiceNote)
{
    return CoreCalls::stream<PlayerState>(107, player, Attachment{voiceNote});
}

Stream<RecorderState> PlayerCalls::recordAudio(const Player& player)
{
    return CoreCalls::stream<RecorderState>(108, player);
}

} // namespace mervanta
