#pragma once

#include "api/async/stream.h"
#include "api/calls/call_state.h"
#include "api/calls/conference_member.h"
#include "api/codec/done.h"
#include "api/handles/handle_types.h"

#include <QList>

#include <optional>

namespace mervanta {

// The operations of one phone snapshot; the snapshot goes first, borrowed.
// Everything but selectVideo is synchronous and blocks the GUI thread until
// the core library answers (placing a call too).
class PhoneStateCalls {
public:
    // The call of the snapshot; ask only after hasCall() answered true.
    static CallState state(const PhoneState& phone);
    // Whether the snapshot holds a call.
    static bool hasCall(const PhoneState& phone);
    // Places a call to the contact; progress arrives as later snapshots.
    // The video device argument is always sent absent.
    static void makeCall(const PhoneState& phone, const Contact& contact);
    // Answers the ringing incoming call.
    static void answer(const PhoneState& phone);
    // Declines a ringing incoming call and ends any other call.
    static void reject(const PhoneState& phone);
    // Mutes (true) or unmutes (false) the own microphone.
    static void setMutedAudio(const PhoneState& phone, bool muted);
    // The audio endpoints the call can use and the one in use.
    // Identify a device across snapshots by its id, never by its handle.
    static QList<AudioDevice> audioDevices(const PhoneState& phone);
    static std::optional<AudioDevice> currentAudioDevice(const PhoneState& phone);
    // Switches to another audio endpoint.
    static void selectDevice(const PhoneState& phone, const AudioDevice& device);
    // Makes the camera the call's video source; one Done when the switch is
    // made. The device is moved into the core library: read its id
    // and name before, for every later use of the handle fails with a
    // DisposedHandleError, and so does passing a moved device here (before
    // anything is sent).
    static Stream<Done> selectVideo(const PhoneState& phone, const VideoDevice& video);
    // The other participants of a conference call.
    static QList<ConferenceMember> conferenceMembers(const PhoneState& phone);
};

} // namespace mervanta
