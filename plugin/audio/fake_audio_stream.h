#pragma once

// Endpoints for the bridge's streams that a test sets: every run is recorded
// (direction, mode, endpoint id), a run can be made to fail at a named
// operation or to wait before it opens, a capture delivers the packets the
// test queued (then, if asked, a 1 kHz tone every 10 ms), and a render plays
// into a record of everything played, which starts as the real endpoints do
// with one whole buffer of silence.

#include "plugin/audio/audio_stream_backend.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace messaging {

class FakeAudioStream : public AudioStreamBackend {
public:
    // The fake endpoint's buffer: 30 ms; a pass plays 10 ms of it.
    static constexpr uint32_t buffer_frames = 1440;
    static constexpr uint32_t pass_frames = 480;
    // What a render keeps of what it played.
    static constexpr size_t played_limit = 10 * 48000;

    struct Packet {
        std::vector<int16_t> samples;
        // As the system reports it; may differ from samples.size() only with
        // no data (null).
        uint32_t frames = 0;
        bool silent = false;
        bool null_data = false;
    };

    struct Run {
        StreamDirection direction = StreamDirection::capture;
        bool communications = false;
        std::string id;
        std::chrono::steady_clock::time_point at;
    };

    // What a test keeps to steer the endpoints after the bridge took the
    // backend over.
    struct Control {
        std::mutex mutex;
        // Non-empty: every run fails at this operation.
        std::string fail_operation;
        // While set, a run waits (as if the endpoint took that long to open)
        // until it is cleared or the stream stops.
        std::atomic<bool> hold{false};
        std::deque<Packet> packets;
        bool tone = false;
        std::vector<Run> runs;
        std::vector<int16_t> played;
        std::atomic<int> threads_entered{0};
        std::atomic<int> threads_left{0};

        std::vector<Run> runs_now();
        size_t run_count();
        std::vector<int16_t> played_now();
    };

    explicit FakeAudioStream(std::shared_ptr<Control> control) : m_control(std::move(control)) {}

    std::string name() const override { return "Fake audio"; }
    bool enter_thread() override;
    void leave_thread(bool entered) override;
    std::optional<StreamFailure> run(const StreamEndpoint& endpoint, StreamPort& port) override;

private:
    void capture(StreamPort& port);
    void render(StreamPort& port);

    std::shared_ptr<Control> m_control;
};

} // namespace messaging
