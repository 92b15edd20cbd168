#pragma once

#include "json_value.h"

#include <optional>
#include <string>

namespace localcore {

class ServiceHub;

// The control command that puts an item into one profile's conversation, so
// that views of event lines and failure marks run on real bytes:
//   {"cmd":"append_item","profile":"<folder>","conversation":"<uid>",
//    "payload":{"kind":"keyChanged","fingerprint":"..."},
//    "status":"cryptoError","direction":"incoming","sender":"<uid>",
//    "read":false,"timestamp":<microseconds>}
// Payload kinds: "text" (text), "keyChanged" (fingerprint, optional),
// "groupEvent" (event: memberJoined, permissionChanged, memberLeft,
// groupCreated, groupDeleted, joinedConference, leftConference; member,
// permission 0 admin or 1 user), "callLog" (video, endReason 0-7 or null
// while the call runs, durationMicros), "deleted". Only "conversation" and
// "payload" are required; the profile defaults to the one
// MERVANTA_PROFILE_DIR names, which must have its session open. Nothing is
// delivered to anyone. Answers {"ok":true,"id":"<item uid>"}.
class ConversationControl {
public:
    // The answer, or nothing when the command is not this one. Throws
    // std::exception for a malformed request or a profile without a session.
    static std::optional<JsonValue> handle(ServiceHub& hub, const std::string& name, const JsonValue& request);
};

} // namespace localcore
