/*
 * Records a voice note from a recorder stream and hands the finished bytes to a sender. request
 * drives it: Recording opens the stream, Still finishes it or drops a note that is too short, and
 * Cancelled throws it away. Finishing is asynchronous: m_sendWhenDone stays set until a later
 * stream state carries the bytes, which onRecorderState then sends. The stream's callbacks hold
 * just a weak link to a Relay, so a pending note can be cut loose from this object and still be
 * sent. The core's recording flag is raised in startRecording and lowered in cleanupRecorder and
 * the destructor.
 */
#include "app/chats/voice/engine/voice_note_recorder.h"

#include "api/app/app.h"
#include "api/async/stream_state.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "api/player/player_calls.h"
#include "api/player/recorder_state_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/ordered_json_map.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

#include <QTimer>

namespace mervanta {

namespace {

class CoreRecorderState final : public VoiceRecorderState {
public:
    explicit CoreRecorderState(RecorderState state) : m_state(std::move(state)) {}
    std::chrono::microseconds duration() const override { return RecorderStateCalls::duration(m_state); }
    std::optional<QByteArray> done() const override { return RecorderStateCalls::done(m_state); }
    void finish() const override { RecorderStateCalls::finish(m_state); }

private:
    RecorderState m_state;
};

QString stateName(int state)
{
    switch (state) {
    case VoiceNoteRecorder::Recording: return QStringLiteral("recording");
    case VoiceNoteRecorder::Locked: return QStringLiteral("locked");
    case VoiceNoteRecorder::Cancelled: return QStringLiteral("cancelled");
    default: return QStringLiteral("still");
    }
}

} // namespace

// The recorder stream's listener. It outlives the bar when a finished
// recording's bytes are still on their way: they are then sent with what
// the bar knew when it went away.
struct VoiceNoteRecorder::Relay {
    QPointer<VoiceNoteRecorder> owner;
    StreamSubscription subscription;
    VoiceNoteRecorder::Sender orphanSender;
    std::optional<ConversationItem> orphanReply;

    // Held by itself while it waits for bytes after the bar went away.
    std::shared_ptr<Relay> keepAlive;

    void release()
    {
        // Not from inside the stream's own callback: dropped on a later turn.
        auto held = std::make_shared<StreamSubscription>(std::move(subscription));
        // The timer's closure owns the subscription and, through self, a relay that was holding
        // itself, so neither is destroyed while a callback of theirs is running. Moving keepAlive
        // out also breaks the relay's hold on itself, without which it would never be freed.
        QTimer::singleShot(0, [held, self = std::move(keepAlive)] { held->cancel(); });
    }
};

VoiceNoteRecorder::VoiceNoteRecorder(QObject* parent) : QObject(parent), m_factory(sessionRecorder()) {}

VoiceNoteRecorder::~VoiceNoteRecorder()
{
    Clock& clock = Clock::instance();
    if (m_resetTimer)
        clock.cancel(*m_resetTimer);
    if (m_noticeTimer)
        clock.cancel(*m_noticeTimer);
    if (m_relay) {
        // A finished note is passed on to its relay and still sent; an unfinished one is stopped
        // and its bytes are ignored, as the relay then has neither owner nor sender.
        if (m_sendWhenDone) {
            orphanPendingNote();
        } else {
            m_relay->owner = nullptr;
            if (m_recorderState)
                m_recorderState->finish();
            m_relay->release();
            m_relay.reset();
        }
    }
    CoreService::instance().setRecordingVoiceNote(false);
}

VoiceNoteRecorder::RecorderFactory VoiceNoteRecorder::sessionRecorder()
{
    return [] {
        const std::optional<Messaging> messaging = App::messaging();
        // The throw comes when a recording starts, not when the factory is made; startRecording
        // catches it and reports it as a failed recording.
        if (!messaging)
            throw StateError(QStringLiteral("No session is open"));
        auto out = StreamState<VoiceRecorderStatePtr>::create();
        // Weak, because the cancel hook below ties inner to out; strong captures would close a
        // ring and keep both alive.
        const std::weak_ptr<StreamState<VoiceRecorderStatePtr>> weak = out;
        auto inner = std::make_shared<StreamSubscription>(
            PlayerCalls::recordAudio(MessagingCalls::player(*messaging))
                .listen(
                    [weak](RecorderState state) {
                        if (auto target = weak.lock())
                            target->addItem(std::make_shared<CoreRecorderState>(std::move(state)));
                    },
                    [weak](std::exception_ptr failure) {
                        if (auto target = weak.lock())
                            target->addError(std::move(failure));
                    },
                    [weak] {
                        if (auto target = weak.lock())
                            target->close();
                    }));
        out->setCancelHook([inner] { inner->cancel(); });
        return Stream<VoiceRecorderStatePtr>(out);
    };
}

void VoiceNoteRecorder::setChat(ChatScreenState* chat)
{
    if (chat == m_chat)
        return;
    m_chat = chat;
    emit chatChanged();
}

QString VoiceNoteRecorder::elapsedTextFor(std::chrono::microseconds duration)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    // Whole hours are dropped and fractions cut off: 3725.9 seconds is 62 minutes and 5 seconds,
    // shown as 02:05.
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void VoiceNoteRecorder::log(const QString& event, int category, const QString& type)
{
    try {
        OrderedJsonMap details;
        if (!type.isEmpty())
            details = {{QStringLiteral("type"), type}};
        LogService::instance().logEvent(event, static_cast<LogCategory>(category), QStringLiteral("chat"), details);
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

void VoiceNoteRecorder::request(int requested)
{
    log(QStringLiteral("voice_note_") + stateName(requested), int(LogCategory::userAction));
    switch (requested) {
    case Cancelled:
        // Cancelled is a request, not a resting state: resetRecording puts m_state back to Still.
        cleanupRecorder();
        resetRecording();
        showNotification(onboardingCatalogue(this)->voiceNoteCancelled());
        break;
    case Still: {
        // Without a recorder state yet the duration is zero, and the finish call below depends on
        // zero not counting as long enough.
        const auto duration = m_recorderState ? m_recorderState->duration() : std::chrono::microseconds(0);
        if (RecorderStateCalls::isLongEnoughToSend(duration)) {
            m_recorderState->finish();
            // The relay stays connected and the core's recording flag stays up until the bytes
            // come; the bar itself goes back to Still at once.
            m_sendWhenDone = true;
            // Kept in case the chat goes before the bytes arrive.
            m_finishSender = currentSender();
            m_finishReply = currentReplyTarget();
            resetRecording();
        } else {
            cleanupRecorder();
            resetRecording();
            showNotification(onboardingCatalogue(this)->voiceNoteTooShort());
        }
        break;
    }
    case Locked:
        setState(Locked);
        break;
    case Recording:
        if (m_state == Still)
            startRecording();
        break;
    default:
        break;
    }
}

void VoiceNoteRecorder::orphanPendingNote()
{
    // Detached from this object first, so a new recording can install its own relay and state.
    const std::shared_ptr<Relay> relay = std::move(m_relay);
    m_relay.reset();
    m_sendWhenDone = false;
    m_recorderState.reset();
    if (!relay)
        return;
    relay->owner = nullptr;
    relay->orphanSender = currentSender();
    relay->orphanReply = currentReplyTarget();
    // With the chat already gone there is no current sender, so the one kept at Still is used
    // together with the reply target of that moment.
    if (!relay->orphanSender) {
        relay->orphanSender = m_finishSender;
        relay->orphanReply = m_finishReply;
    }
    // The stream callbacks hold the relay weakly, so from here its own keepAlive is what holds it
    // until the bytes arrive or an error comes. With no sender or an inactive stream there is
    // nothing to wait for.
    if (relay->orphanSender && relay->subscription.isActive())
        relay->keepAlive = relay;
    else
        relay->release();
}

void VoiceNoteRecorder::startRecording()
{
    // A finished note still waiting for its bytes is sent without the bar.
    if (m_sendWhenDone)
        orphanPendingNote();
    CoreService& core = CoreService::instance();
    core.stopActivePlayback();
    core.setRecordingVoiceNote(true);
    setElapsed(QStringLiteral("00:00"));
    m_sendWhenDone = false;
    setState(Recording);
    auto relay = std::make_shared<Relay>();
    relay->owner = this;
    // Set before listen, so that a state delivered during that call already passes the m_relay
    // check.
    m_relay = relay;
    m_recorderState.reset();
    try {
        Stream<VoiceRecorderStatePtr> states = m_factory();
        const std::weak_ptr<Relay> weak = relay;
        relay->subscription = states.listen(
            [weak](VoiceRecorderStatePtr state) {
                const auto held = weak.lock();
                if (!held)
                    return;
                if (held->owner) {
                    // A state from an earlier relay must not touch the recording that replaced it.
                    if (held->owner->m_relay == held)
                        held->owner->onRecorderState(state);
                    return;
                }
                // The bar has gone: only the awaited bytes matter.
                if (!held->orphanSender)
                    return;
                if (const std::optional<QByteArray> bytes = state->done()) {
                    const Sender send = std::move(held->orphanSender);
                    // Cleared by hand, as a move need not empty it; a further state carrying bytes
                    // then finds no sender and the note goes out once.
                    held->orphanSender = nullptr;
                    // This gives up the relay's hold on itself, but held keeps it alive here, so
                    // orphanReply is still valid for the send.
                    held->release();
                    send(*bytes, held->orphanReply);
                }
            },
            [weak](std::exception_ptr failure) {
                const auto held = weak.lock();
                if (!held)
                    return;
                if (held->owner && held->owner->m_relay == held)
                    held->owner->onRecorderError(failure);
                else
                    held->release();
            });
    } catch (...) {
        // Covers both the factory and listen; the recording state and flag are already set, and
        // onRecorderError takes them back.
        onRecorderError(std::current_exception());
    }
}

void VoiceNoteRecorder::onRecorderState(const VoiceRecorderStatePtr& state)
{
    m_recorderState = state;
    setElapsed(elapsedTextFor(state->duration()));
    if (!m_sendWhenDone)
        return;
    if (const std::optional<QByteArray> bytes = state->done()) {
        log(QStringLiteral("message_sent"), int(LogCategory::messageEvent), QStringLiteral("voice_note"));
        const Sender send = currentSender();
        const std::optional<ConversationItem> reply = currentReplyTarget();
        if (send)
            send(*bytes, reply);
        if (m_clearReply)
            m_clearReply();
        else if (m_chat)
            m_chat->cancelReply();
        // Runs inside the stream's callback, which the deferred cancel in Relay::release allows.
        // m_sendWhenDone is still true here, so finish is not called a second time.
        cleanupRecorder();
    }
}

void VoiceNoteRecorder::onRecorderError(std::exception_ptr failure)
{
    // The recording is lost: the bar goes back to its text field, audio
    // plays again, and the user is told.
    m_sendWhenDone = false;
    // Dropped before cleanupRecorder, which would otherwise call finish on the failed recorder.
    m_recorderState.reset();
    cleanupRecorder();
    resetRecording();
    showNotification(onboardingCatalogue(this)->voiceNoteCancelled());
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qWarning("chat: the voice recording failed: %s", e.what());
    } catch (...) {
        qWarning("chat: the voice recording failed");
    }
}

void VoiceNoteRecorder::resetRecording()
{
    Clock& clock = Clock::instance();
    // A pending timer from an earlier reset would end the new justReset period too soon.
    if (m_resetTimer)
        clock.cancel(*m_resetTimer);
    if (!m_justReset) {
        m_justReset = true;
        emit justResetChanged();
    }
    m_resetTimer = clock.singleShot(resetTime, this, [this] {
        m_resetTimer.reset();
        m_justReset = false;
        emit justResetChanged();
    });
    setElapsed(QStringLiteral("00:00"));
    setState(Still);
}

void VoiceNoteRecorder::cleanupRecorder()
{
    if (!m_sendWhenDone && m_recorderState)
        m_recorderState->finish();
    if (m_relay) {
        m_relay->owner = nullptr;
        m_relay->release();
        m_relay.reset();
    }
    m_recorderState.reset();
    m_sendWhenDone = false;
    CoreService::instance().setRecordingVoiceNote(false);
}

void VoiceNoteRecorder::showNotification(const QString& text)
{
    Clock& clock = Clock::instance();
    // With two notices in a row, the second gets its full noticeTime instead of being cleared by
    // the first one's timer.
    if (m_noticeTimer)
        clock.cancel(*m_noticeTimer);
    m_notification = text;
    emit notificationChanged();
    m_noticeTimer = clock.singleShot(noticeTime, this, [this] {
        m_noticeTimer.reset();
        m_notification.clear();
        emit notificationChanged();
    });
}

void VoiceNoteRecorder::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void VoiceNoteRecorder::setElapsed(const QString& text)
{
    if (text == m_elapsed)
        return;
    m_elapsed = text;
    emit elapsedTextChanged();
}

VoiceNoteRecorder::Sender VoiceNoteRecorder::currentSender() const
{
    // A sender set on this object wins over the chat's; with neither the result is empty, which
    // callers test before they call it.
    if (m_sender)
        return m_sender;
    if (m_chat)
        return m_chat->voiceNoteSender();
    return nullptr;
}

std::optional<ConversationItem> VoiceNoteRecorder::currentReplyTarget() const
{
    if (m_replyTarget)
        return m_replyTarget();
    if (m_chat)
        return m_chat->replyTarget();
    return std::nullopt;
}

} // namespace mervanta

#include "moc_voice_note_recorder.cpp"
