#pragma once

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/attachments/attachment.h"
#include "api/handles/handle_types.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

// One snapshot of a playback: the core library's PlayerState in the
// program, a fake in tests. Getters and commands are synchronous.
class AudioPlayerState {
public:
    virtual ~AudioPlayerState() = default;
    virtual bool paused() const = 0;
    virtual bool ended() const = 0;
    virtual std::chrono::microseconds position() const = 0;
    virtual std::chrono::microseconds duration() const = 0;
    virtual void setPaused(bool paused) const = 0;
    virtual void seek(std::chrono::microseconds position) const = 0;
};
using AudioPlayerStatePtr = std::shared_ptr<const AudioPlayerState>;

// The one audio playback of the application. Every play of another
// attachment, and every play of an attachment whose playback has ended or
// has not reported a first state yet, runs on a new player; paused, ended,
// position and duration always come from the latest state the player sent.
// Lives for the process (the session service owns it); signing out stops
// it.
class AudioPlaybackController : public QObject {
    Q_OBJECT
    // An attachment is loaded and its latest state has not ended.
    Q_PROPERTY(bool hasActivePlayback READ hasActivePlayback NOTIFY changed)
    // The latest state is neither paused nor ended.
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    // The active attachment's id text (without braces), empty when idle.
    Q_PROPERTY(QString activeId READ activeIdText NOTIFY changed)
    Q_PROPERTY(qreal positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(qreal durationMs READ durationMs NOTIFY changed)

public:
    // Plays the attachment on a new player and streams its states. Throws
    // when no player can be had (no session is open).
    using PlayerFactory = std::function<Stream<AudioPlayerStatePtr>(const Attachment::Stored&)>;

    explicit AudioPlaybackController(PlayerFactory factory, QObject* parent = nullptr);
    ~AudioPlaybackController() override;

    // Plays each attachment on a new core player from `playerSupplier`.
    static PlayerFactory corePlayers(std::function<Player()> playerSupplier);
    void setPlayerFactory(PlayerFactory factory) { m_factory = std::move(factory); }

    // Starts the attachment, or resumes it when it is the active one and
    // has not ended. A failing factory leaves the controller idle and
    // rethrows.
    void play(const Attachment::Stored& attachment);
    // Like play, but pauses the active attachment when it plays.
    void toggle(const Attachment::Stored& attachment);
    // Ends the active playback (pausing it first) and forgets it.
    Q_INVOKABLE void stop();
    // Pauses what plays, without notifying: the next state shows it.
    void pauseActive();
    Q_INVOKABLE void toggleActive();
    Q_INVOKABLE void seek(std::chrono::milliseconds position);
    Q_INVOKABLE void seekMs(qreal positionMs) { seek(std::chrono::milliseconds(qint64(positionMs))); }

    bool isActiveFor(const QUuid& id) const { return m_activeId && *m_activeId == id; }
    bool hasActivePlayback() const { return m_activeId && m_state && !m_state->ended(); }
    bool isPlaying() const { return m_state && !m_state->paused() && !m_state->ended(); }
    QString activeIdText() const { return m_activeId ? m_activeId->toString(QUuid::WithoutBraces) : QString(); }
    qreal positionMs() const;
    qreal durationMs() const;
    const AudioPlayerStatePtr& state() const { return m_state; }
    // How many players were asked for so far.
    int playersMade() const { return m_playersMade; }

signals:
    void changed();

private:
    bool liveFor(const QUuid& id) const { return isActiveFor(id) && m_state && !m_state->ended(); }

    PlayerFactory m_factory;
    StreamSubscription m_subscription;
    std::optional<QUuid> m_activeId;
    AudioPlayerStatePtr m_state;
    int m_playersMade = 0;
};

} // namespace mervanta
