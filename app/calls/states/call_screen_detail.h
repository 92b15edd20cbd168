#pragma once

// What the parts of the call screen's state share: the log names, the call
// phases of a snapshot and the texts and icons chosen from it.

#include "api/calls/call_end_status.h"
#include "api/calls/call_state.h"
#include "api/devices/device_kind.h"
#include "api/handles/handle_types.h"
#include "app/calls/states/call_screen_state.h"
#include "app/core/ordered_json_map.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace mervanta {

class CallingService;

// Named rather than anonymous: the sources of a library are compiled in
// unity batches, where file-local names of other files are in scope.
namespace call_screen_detail {

extern const QString kCallScreenLogName;
extern const QString kIncomingCallLogName;

// Logs a call event of `screen`.
void logCallScreenEvent(const QString& event, const QString& screen, const OrderedJsonMap& details = {});

// The call phases: the index of each in CallState's variant.
constexpr std::size_t kPhaseContacting = 0;
constexpr std::size_t kPhaseRinging = 1;
constexpr std::size_t kPhaseConnecting = 2;
constexpr std::size_t kPhaseSecuring = 3;
constexpr std::size_t kPhaseConfirmed = 4;
constexpr std::size_t kPhaseReconnecting = 5;
constexpr std::size_t kPhaseDisconnected = 6;

bool isCallPhase(const CallState& state, std::size_t index);
// The catalogue key of how a call ended.
QString callEndStatusKey(CallEndStatus status);
// The icon of an audio output kind (the loudspeaker's without one).
QString audioDeviceIcon(std::optional<DeviceKind> kind);
// The kind the audio output button shows for the snapshot.
std::optional<DeviceKind> shownAudioKind(const CallingService& calling, const std::optional<PhoneState>& phone);

} // namespace call_screen_detail

} // namespace mervanta
