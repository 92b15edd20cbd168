#pragma once

#include "api/attachments/attachment.h"
#include "app/chats/files/states/attachment_bubble_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace mervanta {

class AudioPlaybackController;

// The state of one audio bubble (audio files and voice notes): what its
// play button, seek bar and time text show, worked out from the attachment
// and the one playback controller, and its taps. A play tap does nothing
// while a voice note is being recorded.
class AudioBubbleState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AttachmentBubbleState* attachment READ attachment WRITE setAttachment NOTIFY attachmentChanged)
    // This bubble's attachment is the controller's active one.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(qreal positionMs READ positionMs NOTIFY changed)
    // The seek bar's total: the playback's length, else the stored length
    // of the voice note; never below 1.
    Q_PROPERTY(qreal totalMs READ totalMs NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    // The play button's face: "play", "pause", "error" (the copy icon of a
    // failed transfer), "upload" or "download" (a paused transfer), or
    // "progress" (a running transfer).
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(bool completed READ completed NOTIFY changed)

public:
    explicit AudioBubbleState(QObject* parent = nullptr);
    // Reads the process's controller (the session service's) unless given.
    explicit AudioBubbleState(AudioPlaybackController* controller, QObject* parent = nullptr);

    AttachmentBubbleState* attachment() const { return m_attachment; }
    void setAttachment(AttachmentBubbleState* attachment);

    bool active() const;
    bool playing() const;
    qreal positionMs() const;
    qreal totalMs() const;
    QString timeText() const;
    QString icon() const;
    bool completed() const;

    // A bubble without its attachment view (tests): this stored attachment.
    void setStoredForTest(std::optional<Attachment::Stored> stored)
    {
        m_storedForTest = std::move(stored);
        emit changed();
    }

    // The time text: the position, except the length while nothing plays
    // and the position is 0.
    static QString timeTextFor(bool playing, std::chrono::milliseconds position, std::chrono::milliseconds duration);

    // A tap on the play button of a finished attachment.
    Q_INVOKABLE void playTap();
    // A tap on the play button while the transfer is not finished: pauses
    // or resumes it.
    Q_INVOKABLE void downloadTap();
    // The seek bar: only the active bubble's bar seeks.
    Q_INVOKABLE void seek(qreal ms);

signals:
    void attachmentChanged();
    void changed();

private:
    AudioPlaybackController& controller() const;
    const Attachment::Stored* stored() const;
    // The playback's length, else the voice note's stored one (ms).
    qreal durationMs() const;
    qreal storedDurationMs() const;

    mutable QPointer<AudioPlaybackController> m_controller;
    QPointer<AttachmentBubbleState> m_attachment;
    QMetaObject::Connection m_attachmentConnection;
    std::optional<Attachment::Stored> m_storedForTest;
};

} // namespace mervanta
