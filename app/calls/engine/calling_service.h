#pragma once

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/calls/call_secure_state.h"
#include "api/calls/call_state.h"
#include "api/handles/handle_types.h"
#include "app/calls/engine/call_audio_route.h"
#include "app/calls/engine/call_session.h"
#include "app/core/clock.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace mervanta {

// Logs "phone_call_log" with the label and the secure state's log form
// ("[fp] ", "NEW [fp] ", "SRTP", or "" without a secure state).
void printCall(const QString& label, const CallSecureState* secureState);

// A new phone-state stream of the session, each state mapped to its audio
// devices.
Stream<QList<AudioDevice>> phoneAudioDevices(const Messaging& messaging);

// The call model of the signed-in session. It follows the core library's
// phone-state stream (each snapshot handled at once, without waiting for the
// handling of the one before), keeps what views show of a call (in call,
// own video muted, the audio devices, the camera in use, the audio route
// last reported), one bookkeeping record per call id, chooses the audio
// device when a call starts and the camera when a video call starts, places
// calls, switches the audio device and toggles the own video. Answering,
// declining, hanging up and muting the microphone go from the call views to
// the snapshot they show.
class CallingService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInCall READ isInCall NOTIFY isInCallChanged)
    Q_PROPERTY(bool videoMuted READ videoMuted NOTIFY videoMutedChanged)
    Q_PROPERTY(bool hasVideoDevice READ hasVideoDevice NOTIFY currentVideoDeviceIdChanged)

public:
    // Gives a stream of the audio device lists of the session's phone.
    using AudioDeviceSource = std::function<Stream<QList<AudioDevice>>()>;

    // How long a video call waits for a camera list that is not empty.
    static constexpr std::chrono::milliseconds kCameraWait{5000};
    // The first wait before the phone stream is opened again after an error;
    // it doubles at each further error in a row, up to kPhoneRetryMax.
    static constexpr std::chrono::milliseconds kPhoneRetryFirst{1000};
    static constexpr std::chrono::milliseconds kPhoneRetryMax{30000};

    explicit CallingService(QObject* parent = nullptr);

    // The application's calling service, made at first use; it follows
    // CoreService's session: it starts once the session opened (at once
    // when one is open already) and stops when the session closes. The
    // shell makes it before the session opens.
    static CallingService& instance();

    // The session's audio devices come from this source (by default a phone
    // stream of the session mapped to each snapshot's list).
    void setAudioDeviceSource(AudioDeviceSource source) { m_audioDeviceSource = std::move(source); }

    bool isInCall() const { return m_inCall; }
    void setInCall(bool inCall);
    bool videoMuted() const { return m_videoMuted; }
    const QList<AudioDevice>& audioDevices() const { return m_audioDevices; }
    std::optional<int64_t> currentVideoDeviceId() const { return m_currentVideoDeviceId; }
    bool hasVideoDevice() const { return m_currentVideoDeviceId.has_value(); }
    CallAudioRoute& audioRoute() { return m_audioRoute; }
    const CallAudioRoute& audioRoute() const { return m_audioRoute; }
    const std::optional<CallSession>& session() const { return m_session; }
    const std::optional<PhoneState>& latestPhoneState() const { return m_latestPhone; }

    // Starts the audio-device monitoring and subscribes to the session's
    // phone state; completes once subscribed. Fails with a StateError when
    // the core library has no session handle.
    QCoro::Task<void> initCallingService();
    // Stops everything and returns to the constructed state.
    void teardown();

    bool isFollowingPhone() const { return m_phone.has_value(); }
    // Whether a phone snapshot has arrived since the subscription began.
    bool hasPhoneState() const { return m_latestPhone.has_value(); }
    bool isMonitoringAudioDevices() const { return m_devices.has_value(); }

    // Calls the contact: logs "call_initiated" with its display name, then
    // asks the latest phone snapshot to call (a synchronous core call; the
    // call's progress arrives on the phone stream). Fails with a StateError
    // before the first phone snapshot. Callers do not wait for it.
    QCoro::Task<void> callPeer(Contact contact);
    // Logs "call_audio_device_selected" and switches the latest snapshot's
    // call to the device; without a snapshot only a debug line is written.
    void selectAudioDevice(const AudioDevice& device);
    // Switches the own video to the core library's muted device, or back to
    // the camera used before (the first camera when that one is gone).
    // Failures are logged; the values then stay as they were.
    QCoro::Task<void> toggleVideoMuted();

    // The phone-state handler of one snapshot (public for the tests that
    // drive it with snapshots of their own).
    QCoro::Task<void> handlePhoneState(PhoneState phone);

signals:
    void isInCallChanged();
    void videoMutedChanged();
    void audioDevicesChanged();
    void currentVideoDeviceIdChanged();

private:
    void followCore();
    void setVideoMuted(bool muted);
    void setAudioDevices(QList<AudioDevice> devices);
    void setCurrentVideoDeviceId(std::optional<int64_t> id);

    // The parts of handlePhoneState: the snapshot is kept and logged (its
    // call state returned), an ended or vanished call is closed, and a live
    // call is followed through its phases (set-up, video, then the phase's
    // log line unless the service was reset meanwhile).
    std::optional<CallState> recordPhoneState(const PhoneState& phone);
    void endCallOf(const std::optional<CallState>& state);
    QCoro::Task<void> followCall(CallState state, quint64 generation);
    void enterRinging(const CallInfo& info);
    void logCallProgress(const CallState& state, const CallInfo& info);
    void subscribePhone();
    void onPhoneError(std::exception_ptr failure);
    void startAudioDeviceMonitoring();
    void stopAudioDeviceMonitoring();
    void ensureSessionFor(const QString& callId);
    void startNewSession(const QString& callId);
    // Ends the current session once: clears the ringing set-up and stops the
    // device monitoring. False when there is no session or it already ended.
    bool endSession();
    void initializeAudioForCall();
    void initializeDesktopAudioDevices();
    QCoro::Task<void> maybeInitVideo(CallInfo info);
    QCoro::Task<void> initializeVideoForCall();
    // The first camera list that is not empty within the wait, else empty.
    QCoro::Task<QList<VideoDevice>> firstCameras(std::chrono::milliseconds wait);

    bool m_inCall = false;
    bool m_videoMuted = false;
    QList<AudioDevice> m_audioDevices;
    std::optional<int64_t> m_currentVideoDeviceId;
    CallAudioRoute m_audioRoute;
    std::optional<PhoneState> m_latestPhone;
    std::optional<CallSession> m_session;
    std::optional<StreamSubscription> m_phone;
    std::optional<StreamSubscription> m_devices;
    AudioDeviceSource m_audioDeviceSource;
    // Phone stream retry after an error.
    std::chrono::milliseconds m_phoneRetry = kPhoneRetryFirst;
    std::optional<Clock::TimerId> m_phoneRetryTimer;
    // Bumped at teardown so that handler runs of an earlier session stop.
    quint64 m_generation = 0;
};

} // namespace mervanta
