#include "api/calls/phone_state_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

CallState PhoneStateCalls::state(const PhoneState& phone)
{
    return CoreCalls::sync<CallState>(fn::PhoneState_state, phone);
}

bool PhoneStateCalls::hasCall(const PhoneState& phone)
{
    return CoreCalls::sync<bool>(fn::PhoneState_hasCall, phone);
}

void PhoneStateCalls::makeCall(const PhoneState& phone, const Contact& contact)
{
    // A present device would be moved into the core library; the
    // application never sends one.
    CoreCalls::sync<Unit>(fn::PhoneState_makeCall, phone, contact, std::optional<Owned<VideoDevice>>());
}

void PhoneStateCalls::answer(const PhoneState& phone)
{
    CoreCalls::sync<Unit>(fn::PhoneState_answer, phone);
}

void PhoneStateCalls::reject(const PhoneState& phone)
{
    CoreCalls::sync<Unit>(fn::PhoneState_reject, phone);
}

void PhoneStateCalls::setMutedAudio(const PhoneState& phone, bool muted)
{
    CoreCalls::sync<Unit>(fn::PhoneState_setMutedAudio, phone, muted);
}

QList<AudioDevice> PhoneStateCalls::audioDevices(const PhoneState& phone)
{
    return CoreCalls::sync<QList<AudioDevice>>(fn::PhoneState_audioDevices, phone);
}

std::optional<AudioDevice> PhoneStateCalls::currentAudioDevice(const PhoneState& phone)
{
    return CoreCalls::sync<std::optional<AudioDevice>>(fn::PhoneState_currentAudioDevice, phone);
}

void PhoneStateCalls::selectDevice(const PhoneState& phone, const AudioDevice& device)
{
    CoreCalls::sync<Unit>(fn::PhoneState_selectDevice, phone, device);
}

Stream<Done> PhoneStateCalls::selectVideo(const PhoneState& phone, const VideoDevice& video)
{
    // Refuse a moved device before the snapshot is retained for the core
    // library: a failure while writing a later argument would leave that
    // reference behind with nothing dispatched to drop it.
    if (!video.isValid() || video.isMoved()) {
        handle_detail::throwEmpty(HandleKind::VideoDevice);
    }
    return CoreCalls::stream<Done>(fn::PhoneState_selectVideo, phone, Owned{video});
}

QList<ConferenceMember> PhoneStateCalls::conferenceMembers(const PhoneState& phone)
{
    return CoreCalls::sync<QList<ConferenceMember>>(fn::PhoneState_conferenceMembers, phone);
}

} // namespace mervanta
