/*
 * Plays the part of an audio device for one stream at a time per run call, steered and observed
 * through a shared Control. A run waits while held, records itself, then either fails or tells the
 * port it started and loops in capture or render until the port stops streaming. Data shared with
 * the test is touched under the Control's mutex, which is released before the port is called.
 */
#include "plugin/audio/fake_audio_stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace messaging {

std::vector<FakeAudioStream::Run> FakeAudioStream::Control::runs_now()
{
    std::lock_guard lock(mutex);
    return runs;
}

size_t FakeAudioStream::Control::run_count()
{
    std::lock_guard lock(mutex);
    return runs.size();
}

std::vector<int16_t> FakeAudioStream::Control::played_now()
{
    std::lock_guard lock(mutex);
    return played;
}

bool FakeAudioStream::enter_thread()
{
    ++m_control->threads_entered;
    return true;
}

void FakeAudioStream::leave_thread(bool entered)
{
    // Counted only for a thread that entered, so the two counters match once every entered thread
    // has left.
    if (entered)
        ++m_control->threads_left;
}

std::optional<StreamFailure> FakeAudioStream::run(const StreamEndpoint& endpoint, StreamPort& port)
{
    // Waiting comes before the record, so a held run is not in the list yet and its time is that
    // of the release. A stop also ends the wait.
    while (m_control->hold.load() && port.streaming())
        port.pause(std::chrono::milliseconds(1));
    std::string failure;
    {
        std::lock_guard lock(m_control->mutex);
        m_control->runs.push_back({endpoint.direction, endpoint.communications, endpoint.id,
                                   std::chrono::steady_clock::now()});
        failure = m_control->fail_operation;
    }
    // A failing run is already recorded but returns before the port hears that it started.
    if (!failure.empty())
        return StreamFailure{failure, "Fake audio: " + failure + ": the endpoint is gone (0x80070490)"};
    port.started();
    if (endpoint.direction == StreamDirection::capture)
        capture(port);
    else
        render(port);
    return std::nullopt;
}

void FakeAudioStream::capture(StreamPort& port)
{
    uint64_t position = 0;
    while (port.streaming()) {
        port.pause(std::chrono::milliseconds(10));
        // Every queued packet in this pass, as the real endpoints drain theirs.
        std::deque<Packet> packets;
        bool tone = false;
        {
            std::lock_guard lock(m_control->mutex);
            // The swap empties the queue in one step; packets queued from here on wait for the
            // next pass.
            packets.swap(m_control->packets);
            tone = m_control->tone;
        }
        if (packets.empty() && tone) {
            Packet packet;
            packet.frames = pass_frames;
            // The position runs on across passes, so the sine continues without a jump from one
            // packet to the next.
            for (uint32_t i = 0; i < pass_frames; ++i, ++position)
                packet.samples.push_back(static_cast<int16_t>(
                    8000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(position) / stream_sample_rate)));
            packets.push_back(std::move(packet));
        }
        for (const Packet& packet : packets)
            port.captured(packet.null_data ? nullptr : packet.samples.data(), packet.frames, packet.silent);
    }
}

void FakeAudioStream::render(StreamPort& port)
{
    // The endpoint's buffer, as the system hands it out: what the sink leaves
    // unwritten is played as it stands.
    std::vector<int16_t> buffer(buffer_frames, 0);
    {
        // One buffer of silence before the start.
        std::lock_guard lock(m_control->mutex);
        // The limit is tested before the append, and the record is shared by all runs. One run
        // fills it exactly: 1440 + 997 * 480 = 480000 samples.
        if (m_control->played.size() < played_limit)
            m_control->played.insert(m_control->played.end(), buffer.begin(), buffer.end());
    }
    while (port.streaming()) {
        port.pause(std::chrono::milliseconds(10));
        // The stream may have stopped during the pause; the port is then not asked for more.
        if (!port.streaming())
            break;
        // Cleared on each pass, so samples the port leaves unwritten play as silence and not as
        // the previous pass again.
        std::fill(buffer.begin(), buffer.begin() + pass_frames, int16_t(0));
        port.fill(buffer.data(), pass_frames);
        std::lock_guard lock(m_control->mutex);
        if (m_control->played.size() < played_limit)
            m_control->played.insert(m_control->played.end(), buffer.begin(), buffer.begin() + pass_frames);
    }
}

} // namespace messaging
