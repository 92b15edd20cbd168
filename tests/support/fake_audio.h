/*
 * Feeds scripted streams to the playback controller and the voice note recorder through the
 * factories they take. Each factory call stores a shared record in made and returns a stream over
 * that record's StreamState. send() then puts a state on the stream, and commands called on that
 * state are written back to the same record. The factory must therefore have been called before
 * send(), and the fake must outlive the factories it hands out.
 */
#pragma once

// Players and recorders in memory for the chat's audio views: every
// playback made is kept with the commands its states received, and its
// states are sent by the test; a recording's states likewise, with how
// often it was finished.

#include "api/async/stream.h"
#include "api/async/stream_state.h"
#include "app/chats/voice/engine/voice_note_recorder.h"
#include "app/core/audio_playback_controller.h"

#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

namespace mervanta::test {

class FakePlayers {
public:
    struct Playback {
        QUuid id;
        std::shared_ptr<StreamState<AudioPlayerStatePtr>> states;
        // "pause", "resume", "seek <µs>", in order.
        QStringList commands;
    };

    class State final : public AudioPlayerState {
    public:
        State(std::shared_ptr<Playback> playback, bool paused, bool ended, std::chrono::microseconds position,
              std::chrono::microseconds duration)
            : m_playback(std::move(playback)), m_paused(paused), m_ended(ended), m_position(position),
              m_duration(duration)
        {
        }
        bool paused() const override { return m_paused; }
        bool ended() const override { return m_ended; }
        std::chrono::microseconds position() const override { return m_position; }
        std::chrono::microseconds duration() const override { return m_duration; }
        // Only the command is noted; paused() keeps its value, so the test has to send() a new
        // state for the change to show.
        void setPaused(bool paused) const override
        {
            m_playback->commands << (paused ? QStringLiteral("pause") : QStringLiteral("resume"));
        }
        void seek(std::chrono::microseconds position) const override
        {
            // Written in microseconds: a seek to 1.5 s gives "seek 1500000".
            m_playback->commands << QStringLiteral("seek %1").arg(position.count());
        }

    private:
        std::shared_ptr<Playback> m_playback;
        bool m_paused, m_ended;
        std::chrono::microseconds m_position, m_duration;
    };

    AudioPlaybackController::PlayerFactory factory()
    {
        return [this](const Attachment::Stored& attachment) {
            auto playback = std::make_shared<Playback>();
            playback->id = attachment.id;
            playback->states = StreamState<AudioPlayerStatePtr>::create();
            // A call adds a record even for an id seen before, so indexes follow the order of the
            // calls.
            made.push_back(playback);
            return Stream<AudioPlayerStatePtr>(playback->states);
        };
    }

    // Sends a state on the latest playback of `id` (the latest of all
    // without one); times in milliseconds.
    void send(bool paused, bool ended, qint64 positionMs, qint64 durationMs, int index = -1)
    {
        // An index of 0 is the first playback made, and a negative one picks the last. With none
        // made, size() - 1 wraps to the largest size_t and at() throws std::out_of_range.
        const auto& playback = made.at(index < 0 ? made.size() - 1 : size_t(index));
        // The milliseconds convert to microseconds without loss: a positionMs of 1500 is read back
        // from position() as 1500000.
        playback->states->addItem(std::make_shared<State>(playback, paused, ended,
                                                          std::chrono::milliseconds(positionMs),
                                                          std::chrono::milliseconds(durationMs)));
    }

    std::vector<std::shared_ptr<Playback>> made;
};

class FakeRecorders {
public:
    struct Recording {
        std::shared_ptr<StreamState<VoiceRecorderStatePtr>> states;
        int finished = 0;
    };

    class State final : public VoiceRecorderState {
    public:
        State(std::shared_ptr<Recording> recording, std::chrono::microseconds duration, std::optional<QByteArray> done)
            : m_recording(std::move(recording)), m_duration(duration), m_done(std::move(done))
        {
        }
        std::chrono::microseconds duration() const override { return m_duration; }
        std::optional<QByteArray> done() const override { return m_done; }
        // Counts the request and ends nothing: the bytes arrive only when the test sends a state
        // with done set.
        void finish() const override { ++m_recording->finished; }

    private:
        std::shared_ptr<Recording> m_recording;
        std::chrono::microseconds m_duration;
        std::optional<QByteArray> m_done;
    };

    VoiceNoteRecorder::RecorderFactory factory()
    {
        return [this] {
            auto recording = std::make_shared<Recording>();
            recording->states = StreamState<VoiceRecorderStatePtr>::create();
            made.push_back(recording);
            return Stream<VoiceRecorderStatePtr>(recording->states);
        };
    }

    void send(std::chrono::microseconds duration, std::optional<QByteArray> done = std::nullopt)
    {
        // Goes to the newest recording, and one must exist, as back() on an empty vector is
        // undefined. Unlike in FakePlayers::send(), the time is in microseconds.
        const auto& recording = made.back();
        recording->states->addItem(std::make_shared<State>(recording, duration, std::move(done)));
    }

    std::vector<std::shared_ptr<Recording>> made;
};

} // namespace mervanta::test
