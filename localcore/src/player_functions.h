#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The voice-note player: 206 Messaging.player, 107 Player.playAudio,
// 108 Player.recordAudio, the PlayerState operations 99 duration, 100 ended,
// 101 paused, 102 position, 104 seek, 106 setPaused, and the RecorderState
// operations 110 done, 111 duration, 112 finish. Getters answer what the
// state item holds; commands act on the running playback or recording.
class PlayerFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void player(Call& call);
    static void playAudio(Call& call);
    static void recordAudio(Call& call);
    static void playerDuration(Call& call);
    static void playerEnded(Call& call);
    static void playerPaused(Call& call);
    static void playerPosition(Call& call);
    static void seek(Call& call);
    static void setPaused(Call& call);
    static void recorderDone(Call& call);
    static void recorderDuration(Call& call);
    static void finish(Call& call);
};

} // namespace localcore
