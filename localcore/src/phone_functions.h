#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The phone of a session: 205 Messaging.phone (a new PhoneState at every
// change of the account's call or audio endpoint) and the PhoneState
// operations 86 answer, 87 audioDevices, 89 conferenceMembers,
// 90 currentAudioDevice, 91 hasCall, 93 makeCall, 94 reject, 95 selectDevice,
// 96 selectVideo, 97 setMutedAudio, 98 state. Commands act on the account's
// call as it is now; getters answer what the snapshot holds.
class PhoneFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void phone(Call& call);
    static void answer(Call& call);
    static void audioDevices(Call& call);
    static void conferenceMembers(Call& call);
    static void currentAudioDevice(Call& call);
    static void hasCall(Call& call);
    static void makeCall(Call& call);
    static void reject(Call& call);
    static void selectDevice(Call& call);
    static void selectVideo(Call& call);
    static void setMutedAudio(Call& call);
    static void state(Call& call);
};

} // namespace localcore
