#pragma once

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/calls/call_state.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"
#include "app/core/channel_messenger.h"
#include "app/core/clock.h"
#include "app/core/method_channel.h"
#include "app/routing/app_router.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class CallingService;

// The state of the call screen: the latest phone snapshot it shows and what
// the view draws from it (layout, caller details, status, controls, the
// participants of a group call), the elapsed time, the leave timers, the
// audio output and its device panel, and the hiding of a video call's
// controls. Microphone mute, hang-up, answer and decline go to the snapshot
// shown. Leaving goes to the peer's conversation; several leave triggers for
// one call remove at most the call screen. The call-window channel is asked
// as the platform's call window would be; nothing answers it here, so every
// request fails and the fallbacks run.
class CallScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(bool hasCall READ hasCall NOTIFY changed)
    // The call-state variant: "contacting" … "disconnected"; "" without a call.
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    // "audio", "groupAudio" or "video".
    Q_PROPERTY(QString layout READ layout NOTIFY changed)
    Q_PROPERTY(bool incoming READ incoming NOTIFY changed)
    Q_PROPERTY(bool ringing READ ringing NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool hasPeerUid READ hasPeerUid NOTIFY changed)
    Q_PROPERTY(QString peerUid READ peerUid NOTIFY changed)
    // The caller text of a caller without uid ("secure caller" without one).
    Q_PROPERTY(QString callerText READ callerText NOTIFY changed)
    Q_PROPERTY(bool hasPeerContact READ hasPeerContact NOTIFY peerContactChanged)
    Q_PROPERTY(QString peerName READ peerName NOTIFY peerContactChanged)
    Q_PROPERTY(QString peerUsername READ peerUsername NOTIFY peerContactChanged)
    Q_PROPERTY(QString peerEmail READ peerEmail NOTIFY peerContactChanged)
    Q_PROPERTY(QString peerMainAlias READ peerMainAlias NOTIFY peerContactChanged)
    Q_PROPERTY(bool peerMessagingAllowed READ peerMessagingAllowed NOTIFY peerContactChanged)
    Q_PROPERTY(bool peerHasFingerprint READ peerHasFingerprint NOTIFY peerContactChanged)
    Q_PROPERTY(bool isGroupCall READ isGroupCall NOTIFY peerContactChanged)
    // Catalogue key of the secure label ("secureCall", "secureCallEstablished").
    Q_PROPERTY(QString secureLabelKey READ secureLabelKey NOTIFY changed)
    // False hides the label but keeps its place.
    Q_PROPERTY(bool secureLabelShown READ secureLabelShown NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
    // Catalogue key of the status box; "" for a confirmed call.
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(bool secureRowShown READ secureRowShown NOTIFY changed)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY changed)
    Q_PROPERTY(bool elapsedPillShown READ elapsedPillShown NOTIFY changed)
    // The control block is drawn and takes input; it keeps its place when not.
    Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY changed)
    Q_PROPERTY(bool dragButtonsShown READ dragButtonsShown NOTIFY changed)
    Q_PROPERTY(bool micMuted READ micMuted NOTIFY changed)
    Q_PROPERTY(bool videoMuted READ videoMuted NOTIFY videoChanged)
    Q_PROPERTY(bool hasVideoDevice READ hasVideoDevice NOTIFY videoChanged)
    // Catalogue key and icon of the audio output button.
    Q_PROPERTY(QString audioOutputKey READ audioOutputKey NOTIFY audioOutputChanged)
    Q_PROPERTY(QString audioOutputIcon READ audioOutputIcon NOTIFY audioOutputChanged)
    Q_PROPERTY(bool audioOutputActive READ audioOutputActive NOTIFY audioOutputChanged)
    // The user first, then the other members: {uid, active, muted, self, name, hasContact}.
    Q_PROPERTY(QVariantList participants READ participants NOTIFY participantsChanged)
    Q_PROPERTY(int activeParticipantCount READ activeParticipantCount NOTIFY participantsChanged)
    // A video call's controls, hidden 5 s after the last press once connected.
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool swapped READ swapped NOTIFY swappedChanged)
    // A video call's pictures. The large view: the own picture until the
    // call is connected, then the peer's (the own while swapped); -1 without
    // a surface. Its video size is 0 x 0 until the surface reports one.
    Q_PROPERTY(double largeTextureId READ largeTextureIdValue NOTIFY videoViewsChanged)
    Q_PROPERTY(int largeVideoWidth READ largeVideoWidth NOTIFY videoViewsChanged)
    Q_PROPERTY(int largeVideoHeight READ largeVideoHeight NOTIFY videoViewsChanged)
    // The floating preview, once connected: the other picture, drawn only
    // with a surface of a known size; its box from floatingPreviewSize.
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY videoViewsChanged)
    Q_PROPERTY(double previewTextureId READ previewTextureIdValue NOTIFY videoViewsChanged)
    Q_PROPERTY(int previewVideoWidth READ previewVideoWidth NOTIFY videoViewsChanged)
    Q_PROPERTY(int previewVideoHeight READ previewVideoHeight NOTIFY videoViewsChanged)
    Q_PROPERTY(QSizeF previewBox READ previewBox NOTIFY videoViewsChanged)
    // The audio device panel: open, and its rows {id, name, kind, icon, current}.
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY panelChanged)
    Q_PROPERTY(QVariantList panelDevices READ panelDevices NOTIFY panelChanged)

public:
    static constexpr const char* channelName = "com.mervanta.v5/call_window";
    static constexpr std::chrono::milliseconds leaveAfterUser{1000};
    static constexpr std::chrono::milliseconds leaveAfterPeer{3000};
    static constexpr std::chrono::milliseconds hideControlsAfter{5000};

    // Where the screen reads the call.
    struct Source {
        std::function<Stream<PhoneState>()> phone;
        std::function<Stream<Contact>(const Uid&)> contact;
        Uid own;
        CallingService* calling = nullptr;
        // The surfaces of the own picture (true) or the peer's (false).
        std::function<Stream<RenderWidget>(bool)> videoView;
    };

    explicit CallScreenState(QObject* parent = nullptr);
    ~CallScreenState() override;

    void classBegin() override {}
    void componentComplete() override;

    // Where screens read while set (tests); nothing: the open session's.
    static void setSourceForTest(std::optional<Source> source);
    // How a screen finds its engine's channel messenger (set by the shell);
    // without one the screen talks to a messenger of its own.
    static void setMessengerLookup(std::function<ChannelMessenger*(QObject*)> lookup);

    // Minutes and seconds, with hours in front from one hour on; each part
    // at least two digits.
    static QString formatDuration(std::chrono::milliseconds duration);

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);

    // Opens the phone stream over `source`.
    void start(const Source& source);

    bool hasSnapshot() const { return m_hasSnapshot; }
    // The call of the snapshot shown.
    const std::optional<CallState>& callState() const { return m_state; }
    bool hasCall() const { return m_state.has_value(); }
    QString phase() const;
    QString layout() const;
    bool incoming() const;
    bool ringing() const;
    bool connected() const { return m_isConnected; }
    bool hasPeerUid() const;
    QString peerUid() const { return m_peerUidText.value_or(QString()); }
    QString callerText() const;
    bool hasPeerContact() const { return m_peerContact.has_value(); }
    QString peerName() const { return m_peerName; }
    QString peerUsername() const { return m_peerUsername; }
    QString peerEmail() const { return m_peerEmail; }
    QString peerMainAlias() const { return m_peerMainAlias; }
    bool peerMessagingAllowed() const { return m_peerMessagingAllowed; }
    bool peerHasFingerprint() const { return m_peerHasFingerprint; }
    bool isGroupCall() const { return m_isGroupCall; }
    QString secureLabelKey() const;
    bool secureLabelShown() const;
    const QString& elapsedText() const { return m_elapsedText; }
    QString statusKey() const;
    bool secureRowShown() const;
    QString fingerprint() const;
    bool elapsedPillShown() const;
    bool controlsShown() const;
    bool dragButtonsShown() const;
    bool micMuted() const;
    bool videoMuted() const;
    bool hasVideoDevice() const;
    QString audioOutputKey() const;
    QString audioOutputIcon() const;
    bool audioOutputActive() const;
    const QVariantList& participants() const { return m_participants; }
    int activeParticipantCount() const;
    bool controlsVisible() const { return m_controlsVisible; }
    bool swapped() const { return m_swapped; }
    qint64 largeTextureId() const;
    double largeTextureIdValue() const { return double(largeTextureId()); }
    int largeVideoWidth() const;
    int largeVideoHeight() const;
    bool previewShown() const;
    qint64 previewTextureId() const;
    double previewTextureIdValue() const { return double(previewTextureId()); }
    int previewVideoWidth() const;
    int previewVideoHeight() const;
    QSizeF previewBox() const;
    bool panelOpen() const { return m_panelOpen; }
    QVariantList panelDevices() const;
    bool endedByUser() const { return m_endedByUser; }
    bool hasLeft() const { return m_left; }
    bool hideTimerRunning() const { return m_hideTimer.has_value(); }

    // The hang-up button: logs "call_ended", remembers that the user ended
    // the call and ends it on the snapshot shown.
    Q_INVOKABLE void hangUp();
    // The mute button: logs "call_mute_toggle" and sets the negation of the
    // shown microphone state.
    Q_INVOKABLE void toggleMute();
    // The camera button.
    Q_INVOKABLE void toggleVideo();
    // The audio output button: with exactly two devices it switches to the
    // one not in use (the first when none is); otherwise it opens or closes
    // the device panel.
    Q_INVOKABLE void toggleAudioOutput();
    Q_INVOKABLE void closeAudioPanel();
    // The user's back step (Escape) on the call page: closes the audio
    // device panel when it is open (true: the page stays), else false.
    Q_INVOKABLE bool closePanelOnBack();
    // A tap on a panel row: selects that device, then closes the panel.
    Q_INVOKABLE void selectPanelDevice(int index);
    // The incoming-call buttons: answer (a click logs "call_answered", a
    // drag nothing) and decline (logs "call_rejected" and counts as ended by
    // the user).
    Q_INVOKABLE void answer(bool byClick);
    Q_INVOKABLE void decline();
    // The back control (and a refused pop): the call goes on; the screen
    // leaves once the call window did not keep it.
    Q_INVOKABLE void back();
    // A tap on the caller text of a caller without uid: leaves.
    Q_INVOKABLE void tapCallerText();
    // Any pointer press on a video call's layout.
    Q_INVOKABLE void pointerPressed();
    Q_INVOKABLE void swapViews();
    // The application came back to the foreground.
    Q_INVOKABLE void applicationResumed();

signals:
    void routerChanged();
    void changed();
    void peerContactChanged();
    void elapsedTextChanged();
    void videoChanged();
    void audioOutputChanged();
    void participantsChanged();
    void controlsVisibleChanged();
    void swappedChanged();
    void panelChanged();
    void videoViewsChanged();

private:
    // One picture of a video call: its latest surface, the surface's texture
    // and latest frame size, and the subscriptions that bring them.
    struct VideoView {
        std::optional<RenderWidget> surface;
        qint64 texture = -1;
        QSize size;
        std::optional<StreamSubscription> subscription;
        std::optional<StreamSubscription> sizeSubscription;
    };
    void ensureVideoViews();
    void subscribeVideoView(bool own);
    void onVideoDeviceChanged();
    const VideoView& largeView() const;
    const VideoView& previewView() const;

    void onSnapshot(PhoneState phone);
    void afterFrame(std::function<void()> action);
    void watchPeerContact(const Uid& uid);
    void startDurationTimer(const QDateTime& start);
    void tickDuration();
    void cancelDurationTimer();
    void resetHideTimer();
    void setControlsVisible(bool visible);
    void refreshParticipants();
    void followParticipant(const Uid& uid);
    QCoro::Task<void> navigateBack();
    QCoro::Task<void> handleBack();
    void popOrGoHome();
    // Runs a synchronous core command of the shown call; what it throws goes
    // to the global error hooks.
    void runCommand(const std::function<void()>& command);
    MethodChannel channel();
    QCoro::Task<void> askDeviceLocked();
    CallingService& calling() const;

    QPointer<AppRouter> m_router;
    std::optional<Source> m_source;
    bool m_started = false;
    bool m_shown = true;
    bool m_left = false;
    bool m_hasSnapshot = false;
    std::optional<PhoneState> m_phone;
    std::optional<CallState> m_state;
    std::optional<StreamSubscription> m_phoneSubscription;
    std::unique_ptr<ChannelMessenger> m_ownMessenger;
    std::optional<quint64> m_wakeToken;

    std::optional<Clock::TimerId> m_leaveTimer;
    std::optional<Clock::TimerId> m_durationTimer;
    std::optional<Clock::TimerId> m_hideTimer;
    QDateTime m_durationStart;
    QString m_elapsedText;
    bool m_endedByUser = false;
    bool m_openedWhileLocked = false;
    bool m_awaitingUnlock = false;
    std::optional<QString> m_peerUidText;
    std::optional<QString> m_watchedPeerUid;
    std::optional<StreamSubscription> m_peerContactSubscription;
    std::optional<Contact> m_peerContact;
    QString m_peerName;
    QString m_peerUsername;
    QString m_peerEmail;
    QString m_peerMainAlias;
    bool m_peerMessagingAllowed = true;
    bool m_peerHasFingerprint = false;
    bool m_isGroupCall = false;
    bool m_isConnected = false;
    bool m_hideTimerArmed = false;
    bool m_controlsVisible = true;
    bool m_swapped = false;
    bool m_panelOpen = false;
    std::optional<int64_t> m_panelCurrentId;
    VideoView m_selfView;
    VideoView m_peerView;
    QVariantList m_participants;
    // Participant names by uid text, each from one contact stream kept for
    // the screen's life.
    QHash<QString, QString> m_participantNames;
    QHash<QString, std::shared_ptr<StreamSubscription>> m_participantStreams;
};

} // namespace mervanta
