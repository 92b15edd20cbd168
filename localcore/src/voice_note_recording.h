#pragma once

#include "stream_sink.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace localcore {

class Core;

// One recording of a voice note (Player.recordAudio): it records at once and
// posts a new RecorderState every tenth of a second with the length so far.
// finish ends it; one more state follows at once, whose done answers the
// recorded bytes (a SyntheticVoiceNote of that length: there is no
// microphone), and the stream stays open until it is cancelled.
class VoiceNoteRecording : public std::enable_shared_from_this<VoiceNoteRecording> {
public:
    struct Snapshot {
        int64_t duration = 0;
        std::optional<std::vector<uint8_t>> done;
    };

    VoiceNoteRecording(Core& core, StreamSink::Ptr sink);

    void start();
    void finish();

private:
    using Clock = std::chrono::steady_clock;

    // Queues the state as the stream's next item; the lock is held.
    void post(const Snapshot& snapshot);
    void tick();

    Core& m_core;
    const StreamSink::Ptr m_sink;
    std::mutex m_mutex;
    Clock::time_point m_started;
    bool m_finished = false;
    Snapshot m_final;
};

} // namespace localcore
