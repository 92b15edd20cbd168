#pragma once

#include "session.h"
#include "state_object.h"
#include "voice_note_playback.h"
#include "voice_note_recording.h"

#include <memory>

namespace localcore {

// A PlayerState handle: the playback as the item found it, and the playback
// its commands go to.
struct PlayerStateSnapshot {
    std::shared_ptr<VoiceNotePlayback> playback;
    VoiceNotePlayback::Snapshot state;
};

// A RecorderState handle: the recording as the item found it.
struct RecorderStateSnapshot {
    std::shared_ptr<VoiceNoteRecording> recording;
    VoiceNoteRecording::Snapshot state;
};

using PlayerObject = StateObject<HandleType::Player, Session>;
using PlayerStateObject = StateObject<HandleType::PlayerState, PlayerStateSnapshot>;
using RecorderStateObject = StateObject<HandleType::RecorderState, RecorderStateSnapshot>;

} // namespace localcore
