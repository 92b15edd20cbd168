#include "api/calls/phone_state_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

CallState PhoneStateCalls::state(const PhoneState& phone)
{
    return CoreCalls::sync<CallState>(98, phone);
}

bool PhoneStateCalls::hasCall(const PhoneState& phone)
{
    return CoreCalls::sync<bool>(91, phone);
}

void PhoneStateCalls::makeCall(const PhoneState& phone, const Contact& contact)
{
    // A present device would be moved into the core library; the
    // application never sends one.
    CoreCalls::sync<Unit>(93, phone, contact, std::optional<Owned<VideoDevice>>());
}

void PhoneStateCalls::answer(const PhoneState& phone)
{
    CoreCalls::sync<Unit>(86, phone);
}

void PhoneStateCalls::reject(const PhoneState& phone)
{
    CoreCalls::sync<Unit>(94, phone);
}

void PhoneStateCalls::setMutedAudio(const PhoneState& phone, bool muted)
{
    CoreCalls::sync<Unit>(97, phone, muted);
}

QList<AudioDevice> PhoneStateCalls::audioDevices(const PhoneState& phone)
{
    return CoreCalls::sync<QList<AudioDevice>>(87, phone);
}

std::optional<AudioDevice> PhoneStateCalls::currentAudioDevice(const PhoneState& phone)
{
    return CoreCalls::sync<std::optional<AudioDevice>>(90, phone);
}

void PhoneStateCalls::selectDevice(const PhoneState& phone, const AudioDevice& device)
{
    CoreCalls::sync<Unit>(95, phone, device);
}

Stream<Done> PhoneStateCalls::selectVideo(const PhoneState& phone, const VideoDevice& video)
{
    // Refuse a moved device before the snapshot is retained for the core
    // library: a failure while writing a later argument would leave that
    // reference behind with nothing dispatched to drop it.
    if (!video.isValid() || video.isMoved()) {
        handle_detail::throwEmpty(HandleKind::VideoDevice);
    }
    return CoreCalls::stream<Done>(96, phone, Owned{video});
}

QList<ConferenceMember> PhoneStateCalls::conferenceMembers(const PhoneState& phone)
{
    return CoreCalls::sync<QList<ConferenceMember>>(89, phone);
}

} // namespace mervanta
