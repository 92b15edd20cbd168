#include "app/core/audio_playback_controller.h"

#include "api/async/stream_state.h"
#include "api/player/player_calls.h"
#include "api/player/player_state_calls.h"

#include <QPointer>

namespace mervanta {

namespace {

class CorePlayerState final : public AudioPlayerState {
public:
    explicit CorePlayerState(PlayerState state) : m_state(std::move(state)) {}
    bool paused() const override { return PlayerStateCalls::paused(m_state); }
    bool ended() const override { return PlayerStateCalls::ended(m_state); }
    std::chrono::microseconds position() const override { return PlayerStateCalls::position(m_state); }
    std::chrono::microseconds duration() const override { return PlayerStateCalls::duration(m_state); }
    void setPaused(bool paused) const override { PlayerStateCalls::setPaused(m_state, paused); }
    void seek(std::chrono::microseconds position) const override { PlayerStateCalls::seek(m_state, position); }

private:
    PlayerState m_state;
};

} // namespace

AudioPlaybackController::AudioPlaybackController(PlayerFactory factory, QObject* parent)
    : QObject(parent), m_factory(std::move(factory))
{
}

AudioPlaybackController::~AudioPlaybackController() = default;

AudioPlaybackController::PlayerFactory AudioPlaybackController::corePlayers(std::function<Player()> playerSupplier)
{
    return [playerSupplier](const Attachment::Stored& attachment) {
        Player player = playerSupplier();
        auto out = StreamState<AudioPlayerStatePtr>::create();
        const std::weak_ptr<StreamState<AudioPlayerStatePtr>> weak = out;
        auto inner = std::make_shared<StreamSubscription>(PlayerCalls::playAudio(player, attachment).listen(
            [weak](PlayerState state) {
                if (auto target = weak.lock())
                    target->addItem(std::make_shared<CorePlayerState>(std::move(state)));
            },
            [weak](std::exception_ptr failure) {
                if (auto target = weak.lock())
                    target->addError(std::move(failure));
            },
            [weak] {
                if (auto target = weak.lock())
                    target->close();
            }));
        // The player lives as long as its playback is followed.
        out->setCancelHook([inner, player] { inner->cancel(); });
        return Stream<AudioPlayerStatePtr>(out);
    };
}

qreal AudioPlaybackController::positionMs() const
{
    return m_state ? qreal(m_state->position().count()) / 1000.0 : 0.0;
}

qreal AudioPlaybackController::durationMs() const
{
    return m_state ? qreal(m_state->duration().count()) / 1000.0 : 0.0;
}

void AudioPlaybackController::play(const Attachment::Stored& attachment)
{
    if (liveFor(attachment.id)) {
        if (m_state->paused())
            m_state->setPaused(false);
        return;
    }
    stop();
    ++m_playersMade;
    Stream<AudioPlayerStatePtr> states = m_factory(attachment);
    m_activeId = attachment.id;
    QPointer<AudioPlaybackController> self(this);
    // Errors of the stream are not handled here: they reach the global
    // error hooks and the last state stays.
    m_subscription = states.listen([self](AudioPlayerStatePtr state) {
        if (!self)
            return;
        self->m_state = std::move(state);
        emit self->changed();
    });
    emit changed();
}

void AudioPlaybackController::toggle(const Attachment::Stored& attachment)
{
    if (liveFor(attachment.id)) {
        m_state->setPaused(!m_state->paused());
        return;
    }
    play(attachment);
}

void AudioPlaybackController::stop()
{
    if (m_state && !m_state->paused() && !m_state->ended())
        m_state->setPaused(true);
    m_subscription.cancel();
    m_state.reset();
    m_activeId.reset();
    emit changed();
}

void AudioPlaybackController::pauseActive()
{
    if (m_state && !m_state->paused() && !m_state->ended())
        m_state->setPaused(true);
}

void AudioPlaybackController::toggleActive()
{
    if (m_state && !m_state->ended())
        m_state->setPaused(!m_state->paused());
}

void AudioPlaybackController::seek(std::chrono::milliseconds position)
{
    if (m_state)
        m_state->seek(std::chrono::duration_cast<std::chrono::microseconds>(position));
}

} // namespace mervanta

#include "moc_audio_playback_controller.cpp"
