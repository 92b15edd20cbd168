// What the call screen shows of the snapshot: the phase and layout, the
// caller's and the status texts, the secure row, which controls show, and
// the audio output button.

#include "app/calls/states/call_screen_state.h"

#include "api/calls/phone_state_calls.h"
#include "api/devices/audio_device_calls.h"
#include "app/calls/engine/calling_service.h"
#include "app/calls/states/call_screen_detail.h"

namespace mervanta {

using namespace call_screen_detail;

// Indexes the name table with the variant's index, so both must keep the same order. Empty before
// the first snapshot and after one without a call, as onSnapshot clears m_state then.
QString CallScreenState::phase() const
{
    return m_state ? QString::fromLatin1(CallState::variantNames[m_state->value.index()]) : QString();
}

QString CallScreenState::layout() const
{
    // Video comes before group, so a group video call is laid out as "video". m_isGroupCall is set
    // when the peer's contact arrives, so the layout can change during a call.
    if (m_state && m_state->callInfo().isVideoCall)
        return QStringLiteral("video");
    return m_isGroupCall ? QStringLiteral("groupAudio") : QStringLiteral("audio");
}

bool CallScreenState::incoming() const
{
    return m_state && m_state->callInfo().direction == CallDirection::incoming;
}

bool CallScreenState::ringing() const
{
    return m_state && isCallPhase(*m_state, kPhaseRinging);
}

bool CallScreenState::hasPeerUid() const
{
    return m_state && m_state->callInfo().peer.uid.has_value();
}

QString CallScreenState::callerText() const
{
    if (!m_state)
        return QString();
    // A call without a display name gets these fixed words; an empty result means that there is no
    // call.
    return m_state->callInfo().displayName.value_or(QStringLiteral("secure caller"));
}

QString CallScreenState::secureLabelKey() const
{
    // Only the presence of a secure state counts here; secureRowShown also needs the confirmed
    // phase and a fingerprint.
    return m_state && m_state->secureState() ? QStringLiteral("secureCallEstablished") : QStringLiteral("secureCall");
}

bool CallScreenState::secureLabelShown() const
{
    if (!m_state)
        return false;
    const std::optional<CallEndStatus> end = m_state->endStatus();
    // The label stays without an end status and after a plain hangup; any other ending, such as
    // busy or missed, hides it.
    return !end || *end == CallEndStatus::hangup;
}

// An empty key means that there is no status to show: without a call, and in the confirmed phase,
// where the elapsed time runs instead.
QString CallScreenState::statusKey() const
{
    if (!m_state)
        return QString();
    switch (m_state->value.index()) {
    case kPhaseContacting: return QStringLiteral("contacting");
    case kPhaseRinging:
        if (!incoming())
            return QStringLiteral("ringing");
        return m_state->callInfo().isVideoCall ? QStringLiteral("incomingVideo") : QStringLiteral("incomingVoice");
    case kPhaseConnecting: return QStringLiteral("connectingCall");
    case kPhaseSecuring: return QStringLiteral("securing");
    case kPhaseConfirmed: return QString();
    case kPhaseReconnecting: return QStringLiteral("reconnecting");
    // The disconnected phase must carry an end status, as it is read here without a check.
    case kPhaseDisconnected: return callEndStatusKey(*m_state->endStatus());
    }
    return QString();
}

bool CallScreenState::secureRowShown() const
{
    // The order matters: the fingerprint is read only once a secure state is known to exist. The
    // row goes away while the call reconnects.
    return m_state && isCallPhase(*m_state, kPhaseConfirmed) && m_state->secureState()
           && m_state->secureState()->fingerprint().has_value();
}

QString CallScreenState::fingerprint() const
{
    if (!m_state || !m_state->secureState())
        return QString();
    return m_state->secureState()->fingerprint().value_or(QString());
}

bool CallScreenState::elapsedPillShown() const
{
    // Hidden while reconnecting, though the duration timer runs on, so the pill returns with the
    // full time.
    return m_state && m_state->callInfo().isVideoCall && isCallPhase(*m_state, kPhaseConfirmed);
}

bool CallScreenState::controlsShown() const
{
    // At most one of the two button sets shows: an outgoing ringing call has the controls, an
    // incoming ringing call the drag buttons, a disconnected call neither. The hide timer's
    // m_controlsVisible is separate from this.
    return m_state && !isCallPhase(*m_state, kPhaseDisconnected) && !dragButtonsShown();
}

bool CallScreenState::dragButtonsShown() const
{
    return m_state && isCallPhase(*m_state, kPhaseRinging) && incoming();
}

bool CallScreenState::micMuted() const
{
    return m_state && m_state->mutedAudio();
}

bool CallScreenState::videoMuted() const
{
    // Unlike the microphone's state, this comes from the calling service and not from the
    // snapshot.
    return calling().videoMuted();
}

bool CallScreenState::hasVideoDevice() const
{
    return calling().hasVideoDevice();
}

// Defined with its qualified name to match the declaration in call_screen_detail.h; a plain name
// would make a second function in mervanta and the calls below ambiguous.
std::optional<DeviceKind> call_screen_detail::shownAudioKind(const CallingService& calling, const std::optional<PhoneState>& phone)
{
    if (!phone)
        return std::nullopt;
    const std::optional<AudioDevice> current = PhoneStateCalls::currentAudioDevice(*phone);
    QList<DeviceKind> kinds;
    for (const AudioDevice& device : PhoneStateCalls::audioDevices(*phone))
        kinds << AudioDeviceCalls::kind(device);
    // The service's CallAudioRoute makes the choice. It gets the current device's kind, or nothing
    // without a current device, and the kinds on offer.
    return calling.audioRoute().shown(current ? std::optional<DeviceKind>(AudioDeviceCalls::kind(*current)) : std::nullopt,
                                      kinds);
}

QString CallScreenState::audioOutputKey() const
{
    // No snapshot or no known kind counts as unspecified, and so ends at the internal device's key
    // like the earpiece.
    switch (shownAudioKind(calling(), m_phone).value_or(DeviceKind::unspecified)) {
    case DeviceKind::loudspeaker: return QStringLiteral("audioDeviceSpeaker");
    case DeviceKind::bluetooth: return QStringLiteral("audioDeviceBluetooth");
    case DeviceKind::headset: return QStringLiteral("audioDeviceHeadset");
    case DeviceKind::combined: return QStringLiteral("audioDeviceCombined");
    case DeviceKind::earpiece:
    case DeviceKind::unspecified: break;
    }
    return QStringLiteral("audioDeviceInternal");
}

QString CallScreenState::audioOutputIcon() const
{
    // The earpiece and the loudspeaker share one icon, so the icon alone does not tell them apart;
    // audioOutputKey and audioOutputActive do.
    return audioDeviceIcon(shownAudioKind(calling(), m_phone));
}

bool CallScreenState::audioOutputActive() const
{
    // Active means a known output other than the earpiece or an unspecified one.
    const std::optional<DeviceKind> kind = shownAudioKind(calling(), m_phone);
    return kind
           && (*kind == DeviceKind::loudspeaker || *kind == DeviceKind::bluetooth || *kind == DeviceKind::headset
               || *kind == DeviceKind::combined);
}

} // namespace mervanta
