#pragma once

#include "api/async/stream.h"
#include "api/conversations/conversation_item.h"
#include "app/core/clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class ChatScreenState;

// One snapshot of a recording: the core library's RecorderState in the
// program, a fake in tests. Synchronous.
class VoiceRecorderState {
public:
    virtual ~VoiceRecorderState() = default;
    virtual std::chrono::microseconds duration() const = 0;
    // The finished recording's bytes; nothing while it runs.
    virtual std::optional<QByteArray> done() const = 0;
    virtual void finish() const = 0;
};
using VoiceRecorderStatePtr = std::shared_ptr<const VoiceRecorderState>;

// The voice-note side of the chat input bar: still, recording or locked.
// A request to go still sends a recording of at least one second (it is
// finished, and sent with the reply target in place when its bytes arrive)
// and discards a shorter one; cancelling discards it. Notices show for two
// seconds; for 1440 ms after every reset the bar shows the dustbin. While
// recording, the session service's recording flag is on (audio bubbles do
// not play) and the playing audio is paused. A recording whose bytes are
// still on their way when the bar goes away is still sent; a recorder
// failure discards the recording and says so.
class VoiceNoteRecorder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The chat whose reply target the note answers and which sends it.
    Q_PROPERTY(mervanta::ChatScreenState* chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(int state READ stateIndex NOTIFY stateChanged)
    Q_PROPERTY(bool recording READ recordingRow NOTIFY stateChanged)
    Q_PROPERTY(bool justReset READ justReset NOTIFY justResetChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
    // The notice above the bar; empty when none shows.
    Q_PROPERTY(QString notification READ notification NOTIFY notificationChanged)

public:
    enum State { Still, Recording, Locked, Cancelled };
    Q_ENUM(State)

    static constexpr std::chrono::milliseconds resetTime{1440};
    static constexpr std::chrono::milliseconds noticeTime{2000};

    // Starts a recording: a stream of its states.
    using RecorderFactory = std::function<Stream<VoiceRecorderStatePtr>()>;
    // Stores and sends finished bytes as an answer to the reply target.
    using Sender = std::function<void(QByteArray bytes, std::optional<ConversationItem> replyTo)>;

    explicit VoiceNoteRecorder(QObject* parent = nullptr);
    ~VoiceNoteRecorder() override;

    // Recording on the signed-in session's player.
    static RecorderFactory sessionRecorder();

    ChatScreenState* chat() const { return m_chat; }
    void setChat(ChatScreenState* chat);
    // In place of the chat's (tests): where recordings come from, where
    // notes go, the reply target and clearing it.
    void setRecorderFactory(RecorderFactory factory) { m_factory = std::move(factory); }
    void setSender(Sender sender) { m_sender = std::move(sender); }
    void setReplyTarget(std::function<std::optional<ConversationItem>()> target, std::function<void()> clear)
    {
        m_replyTarget = std::move(target);
        m_clearReply = std::move(clear);
    }

    State state() const { return m_state; }
    int stateIndex() const { return m_state; }
    bool recordingRow() const { return m_state != Still; }
    bool justReset() const { return m_justReset; }
    const QString& elapsedText() const { return m_elapsed; }
    const QString& notification() const { return m_notification; }
    bool sendWhenDone() const { return m_sendWhenDone; }
    // A state of the running recording has arrived.
    bool hasRecorderState() const { return m_recorderState != nullptr; }

    // Minutes and seconds of the recorded length, hours left out.
    static QString elapsedTextFor(std::chrono::microseconds duration);

    // The record button's requests (State values).
    Q_INVOKABLE void request(int state);

signals:
    void chatChanged();
    void stateChanged();
    void justResetChanged();
    void elapsedTextChanged();
    void notificationChanged();

private:
    struct Relay;

    void onRecorderState(const VoiceRecorderStatePtr& state);
    void onRecorderError(std::exception_ptr failure);
    void startRecording();
    void orphanPendingNote();
    void resetRecording();
    void cleanupRecorder();
    void showNotification(const QString& text);
    void setState(State state);
    void setElapsed(const QString& text);
    void sendBytes(const QByteArray& bytes);
    Sender currentSender() const;
    std::optional<ConversationItem> currentReplyTarget() const;
    void log(const QString& event, int category, const QString& type = {});

    QPointer<ChatScreenState> m_chat;
    RecorderFactory m_factory;
    Sender m_sender;
    std::function<std::optional<ConversationItem>()> m_replyTarget;
    std::function<void()> m_clearReply;

    State m_state = Still;
    bool m_justReset = false;
    QString m_elapsed = QStringLiteral("00:00");
    QString m_notification;
    bool m_sendWhenDone = false;
    std::shared_ptr<Relay> m_relay;
    VoiceRecorderStatePtr m_recorderState;
    Sender m_finishSender;
    std::optional<ConversationItem> m_finishReply;
    std::optional<Clock::TimerId> m_resetTimer;
    std::optional<Clock::TimerId> m_noticeTimer;
};

} // namespace mervanta
