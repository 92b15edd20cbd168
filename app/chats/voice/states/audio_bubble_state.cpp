/*
 * Works out what an audio bubble shows from two sources: the stored attachment it is bound to and
 * the one playback controller shared by the bubbles. Nothing shown is cached: each getter computes
 * its answer anew, and a change in either source is forwarded as the single changed signal that
 * makes bindings read again. Playback values count only while the controller's active id is this
 * attachment's id. Taps run the other way, to the controller or, during a transfer, to the
 * attachment.
 */
#include "app/chats/voice/states/audio_bubble_state.h"

#include "api/async/uncaught_error_hook.h"
#include "app/chats/files/states/attachment_bubble_state.h"
#include "app/core/audio_playback_controller.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/utils/formatters.h"

#include <algorithm>
#include <cmath>

namespace mervanta {

namespace {

// A failed log entry ends as a warning here, so the tap that caused it still goes through.
void logAudioEvent(const QString& event)
{
    try {
        LogService::instance().logEvent(event, LogCategory::media, QStringLiteral("chat"));
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

} // namespace

AudioBubbleState::AudioBubbleState(QObject* parent) : AudioBubbleState(nullptr, parent) {}

AudioBubbleState::AudioBubbleState(AudioPlaybackController* controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
    // The parameter hides the method of the same name, hence this->. With a null parameter the
    // call fetches the session service's controller, so that service is needed as soon as the
    // bubble is constructed.
    connect(&this->controller(), &AudioPlaybackController::changed, this, &AudioBubbleState::changed);
}

AudioPlaybackController& AudioBubbleState::controller() const
{
    // The QPointer is null when none was given or the controller has been destroyed; both cases
    // look it up again.
    if (!m_controller)
        m_controller = &CoreService::instance().audioPlaybackController();
    return *m_controller;
}

void AudioBubbleState::setAttachment(AttachmentBubbleState* attachment)
{
    if (attachment == m_attachment)
        return;
    // The old attachment may live on elsewhere; without this its state changes would keep
    // refreshing this bubble.
    disconnect(m_attachmentConnection);
    m_attachment = attachment;
    if (attachment)
        m_attachmentConnection =
            connect(attachment, &AttachmentBubbleState::stateChanged, this, &AudioBubbleState::changed);
    emit attachmentChanged();
    emit changed();
}

// Returns a borrowed pointer, null when there is nothing stored. The methods here fetch it anew on
// each call and do not keep it, since the attachment can be replaced between calls.
const Attachment::Stored* AudioBubbleState::stored() const
{
    if (m_attachment && m_attachment->stored())
        return &*m_attachment->stored();
    return m_storedForTest ? &*m_storedForTest : nullptr;
}

bool AudioBubbleState::active() const
{
    const Attachment::Stored* attachment = stored();
    return attachment && controller().isActiveFor(attachment->id);
}

// The controller is shared, so isPlaying alone would be true for bubbles whose attachment is not
// the one being played.
bool AudioBubbleState::playing() const
{
    return active() && controller().isPlaying();
}

qreal AudioBubbleState::positionMs() const
{
    return active() ? std::floor(controller().positionMs()) : 0.0;
}

qreal AudioBubbleState::storedDurationMs() const
{
    const Attachment::Stored* attachment = stored();
    if (!attachment)
        return 0;
    const auto& media = attachment->metadata.mediaInfo;
    if (!media)
        return 0;
    // Only voice notes give a stored length here; other media count as 0 until playback supplies
    // one.
    if (const auto* note = std::get_if<AttachmentMediaInfo::VoiceNote>(&media->value))
        return qreal(note->durationMs);
    return 0;
}

qreal AudioBubbleState::durationMs() const
{
    // A playback that does not know its length yet reports 0 and falls back to the stored one:
    // with 0 from the controller and a 4200 ms note the result is 4200.
    const qreal playback = active() && controller().state() ? std::floor(controller().durationMs()) : 0.0;
    return playback > 0 ? playback : storedDurationMs();
}

qreal AudioBubbleState::totalMs() const
{
    // The floor of 1 keeps the total usable as a divisor: with no known length, position 0 over
    // total 1 gives an empty bar.
    return std::max<qreal>(1.0, durationMs());
}

QString AudioBubbleState::timeTextFor(bool playing, std::chrono::milliseconds position,
                                      std::chrono::milliseconds duration)
{
    // With a length of 65000 ms, a stopped bubble at 0 shows 65 s, one paused at 3000 shows 3 s,
    // and one playing at 0 shows 0.
    const auto shown = !playing && position.count() == 0 ? duration : position;
    return formatDuration(std::chrono::duration_cast<std::chrono::microseconds>(shown));
}

QString AudioBubbleState::timeText() const
{
    return timeTextFor(playing(), std::chrono::milliseconds(qint64(positionMs())),
                       std::chrono::milliseconds(qint64(durationMs())));
}

bool AudioBubbleState::completed() const
{
    const Attachment::Stored* attachment = stored();
    return attachment && attachment->completion.isCompleted();
}

QString AudioBubbleState::icon() const
{
    const Attachment::Stored* attachment = stored();
    if (!attachment)
        return QStringLiteral("play");
    const CompletionStatus& status = attachment->completion;
    // An error outranks playback, and the pause face needs a completed attachment as well as a
    // running playback.
    const QString base = std::holds_alternative<CompletionStatus::Error>(status.value) ? QStringLiteral("error")
                       : completed() && playing() ? QStringLiteral("pause")
                                                  : QStringLiteral("play");
    // From here on the transfer is pending, and its faces replace the base one.
    if (!std::holds_alternative<CompletionStatus::Pending>(status.value))
        return base;
    if (attachment->paused)
        return attachment->direction == AttachmentDirection::upload ? QStringLiteral("upload")
                                                                    : QStringLiteral("download");
    return QStringLiteral("progress");
}

void AudioBubbleState::playTap()
{
    const Attachment::Stored* attachment = stored();
    if (!attachment)
        return;
    // Checked before logging, so a tap ignored because of a recording leaves no event either.
    if (CoreService::instance().recordingVoiceNote())
        return;
    logAudioEvent(QStringLiteral("audio_play_pause_toggled"));
    try {
        controller().toggle(*attachment);
    } catch (...) {
        // No player (no session): the controller stays idle.
        reportUncaught(std::current_exception());
    }
}

void AudioBubbleState::downloadTap()
{
    logAudioEvent(QStringLiteral("audio_download_tapped"));
    // The transfer may have ended by the time the tap arrives; the tap then counts as a play tap
    // and playTap logs its own event too.
    if (m_attachment && m_attachment->transferPending()) {
        m_attachment->tap();
        return;
    }
    playTap();
}

void AudioBubbleState::seek(qreal ms)
{
    // The controller would otherwise move the playback of another bubble.
    if (!active())
        return;
    controller().seek(std::chrono::milliseconds(qint64(ms)));
}

} // namespace mervanta

#include "moc_audio_bubble_state.cpp"
