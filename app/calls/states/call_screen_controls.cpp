// The call screen's controls: the call commands (hang up, mute, video,
// answer, decline), the audio output button and its device panel, and the
// timer that hides the controls of a video call.

#include "app/calls/states/call_screen_state.h"

#include "api/async/detached_task.h"
#include "api/async/uncaught_error_hook.h"
#include "api/calls/phone_state_calls.h"
#include "api/devices/audio_device_calls.h"
#include "app/calls/engine/calling_service.h"
#include "app/calls/states/call_screen_detail.h"

namespace mervanta {

using namespace call_screen_detail;

// Runs the command at once and reports what it throws, so nothing escapes to the caller. Lines
// after a runCommand call therefore run even when the command failed, and must cope with a result
// that was never set.
void CallScreenState::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

void CallScreenState::hangUp()
{
    if (!m_phone)
        return;
    logCallScreenEvent(QStringLiteral("call_ended"), kCallScreenLogName);
    // Set before the call is rejected, so that the disconnected snapshot that follows finds it and
    // onSnapshot waits leaveAfterUser instead of leaveAfterPeer.
    m_endedByUser = true;
    const PhoneState phone = *m_phone;
    runCommand([phone] { PhoneStateCalls::reject(phone); });
}

void CallScreenState::toggleMute()
{
    if (!m_phone || !m_state)
        return;
    // The new value is the opposite of the last snapshot's. Nothing is stored here: micMuted
    // changes only when a later snapshot carries the new state.
    const bool muted = !m_state->mutedAudio();
    logCallScreenEvent(QStringLiteral("call_mute_toggle"), kCallScreenLogName, {{QStringLiteral("muted"), muted}});
    const PhoneState phone = *m_phone;
    runCommand([phone, muted] { PhoneStateCalls::setMutedAudio(phone, muted); });
}

void CallScreenState::toggleVideo()
{
    DetachedTask::start(calling().toggleVideoMuted());
}

// An open panel is closed; exactly two devices are swapped without a panel; any other count, also
// none or one, opens the panel.
void CallScreenState::toggleAudioOutput()
{
    if (m_panelOpen) {
        closeAudioPanel();
        return;
    }
    if (!m_phone)
        return;
    const QList<AudioDevice> devices = calling().audioDevices();
    std::optional<AudioDevice> current;
    // If this read fails, current stays empty and the code below goes on without a current device.
    runCommand([&] { current = PhoneStateCalls::currentAudioDevice(*m_phone); });
    if (devices.size() == 2) {
        runCommand([&] {
            const auto isCurrent = [&](const AudioDevice& device) {
                return current && AudioDeviceCalls::id(device) == AudioDeviceCalls::id(*current);
            };
            // The first device that is not current wins. With ids 3 and 7, current 3 gives 7 and
            // current 7 gives 3; with no known current device the first one is taken.
            const AudioDevice& target = !isCurrent(devices[0]) ? devices[0] : !isCurrent(devices[1]) ? devices[1]
                                                                                                      : devices[0];
            calling().selectAudioDevice(target);
        });
        emit audioOutputChanged();
        return;
    }
    // The controls must not hide under an open panel. The timer is stopped here, and
    // resetHideTimer starts none while m_panelOpen is set.
    if (m_hideTimer) {
        Clock::instance().cancel(*m_hideTimer);
        m_hideTimer.reset();
    }
    // The marked row is fixed when the panel opens. When the id cannot be read it stays empty, and
    // then no row equals it.
    m_panelCurrentId.reset();
    if (current)
        runCommand([&] { m_panelCurrentId = AudioDeviceCalls::id(*current); });
    m_panelOpen = true;
    emit panelChanged();
}

void CallScreenState::closeAudioPanel()
{
    if (!m_panelOpen)
        return;
    // Cleared before resetHideTimer runs, as that arms the timer only with the panel closed.
    m_panelOpen = false;
    m_panelCurrentId.reset();
    emit panelChanged();
    if (m_shown)
        resetHideTimer();
}

// True means that the panel used up the back press, so the screen itself should stay.
bool CallScreenState::closePanelOnBack()
{
    if (!m_panelOpen)
        return false;
    closeAudioPanel();
    return true;
}

QVariantList CallScreenState::panelDevices() const
{
    QVariantList rows;
    if (!m_panelOpen)
        return rows;
    for (const AudioDevice& device : calling().audioDevices()) {
        try {
            const int64_t id = AudioDeviceCalls::id(device);
            const DeviceKind kind = AudioDeviceCalls::kind(device);
            rows.append(QVariantMap{{QStringLiteral("id"), qint64(id)},
                                    {QStringLiteral("name"), AudioDeviceCalls::name(device)},
                                    {QStringLiteral("kind"), int(kind)},
                                    {QStringLiteral("icon"), audioDeviceIcon(kind)},
                                    {QStringLiteral("current"), m_panelCurrentId == id}});
        } catch (...) {
            reportUncaught(std::current_exception());
        }
    }
    return rows;
}

void CallScreenState::selectPanelDevice(int index)
{
    // The list is read anew, so an index from rows drawn before it shrank can lie past the end; it
    // is then ignored and the panel stays open.
    const QList<AudioDevice> devices = calling().audioDevices();
    if (index < 0 || index >= devices.size())
        return;
    const AudioDevice device = devices[index];
    runCommand([&] { calling().selectAudioDevice(device); });
    closeAudioPanel();
}

void CallScreenState::answer(bool byClick)
{
    if (!m_phone)
        return;
    // The flag decides only about the log line; the call is answered either way.
    if (byClick)
        logCallScreenEvent(QStringLiteral("call_answered"), kIncomingCallLogName);
    const PhoneState phone = *m_phone;
    runCommand([phone] { PhoneStateCalls::answer(phone); });
}

void CallScreenState::decline()
{
    if (!m_phone)
        return;
    logCallScreenEvent(QStringLiteral("call_rejected"), kIncomingCallLogName);
    // As in hangUp, this picks the shorter or longer wait before the screen leaves, and must
    // precede the reject.
    m_endedByUser = true;
    const PhoneState phone = *m_phone;
    runCommand([phone] { PhoneStateCalls::reject(phone); });
}

void CallScreenState::back()
{
    DetachedTask::start(handleBack());
}

void CallScreenState::tapCallerText()
{
    // Goes straight to navigateBack, whereas back first asks the platform through handleBack and
    // stays when the answer is no.
    DetachedTask::start(navigateBack());
}

void CallScreenState::resetHideTimer()
{
    if (m_hideTimer) {
        Clock::instance().cancel(*m_hideTimer);
        m_hideTimer.reset();
    }
    if (!m_shown)
        return;
    setControlsVisible(true);
    // Before the call is connected the controls are shown without a time limit. With the panel
    // open, closeAudioPanel calls this method again later.
    if (m_isConnected && !m_panelOpen) {
        QPointer<CallScreenState> self(this);
        m_hideTimer = Clock::instance().singleShot(hideControlsAfter, this, [self] {
            if (!self || !self->m_shown)
                return;
            // The timer has fired, so its id is dropped; a later reset would otherwise cancel a
            // timer that is over.
            self->m_hideTimer.reset();
            self->setControlsVisible(false);
        });
    }
}

void CallScreenState::setControlsVisible(bool visible)
{
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    emit controlsVisibleChanged();
}

void CallScreenState::pointerPressed()
{
    // This also holds before the video call is connected: resetHideTimer then shows the controls
    // and starts no timer.
    if (m_state && m_state->callInfo().isVideoCall)
        resetHideTimer();
}

} // namespace mervanta
