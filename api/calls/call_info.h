#pragma once

#include "api/calls/call_direction.h"
#include "api/calls/peer_info.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// The call that a call state describes.
struct CallInfo {
    // The same in every state of one call; a different id is another call.
    QString callId;
    // Shown when the peer has no uid.
    std::optional<QString> displayName;
    PeerInfo peer;
    bool isVideoCall = false;
    CallDirection direction = CallDirection::incoming;

    static constexpr const char* typeName = "CallInfo";
    static constexpr std::array fieldNames = {"callId", "displayName", "peer", "isVideoCall", "direction"};
    auto fields() { return std::tie(callId, displayName, peer, isVideoCall, direction); }
    auto fields() const { return std::tie(callId, displayName, peer, isVideoCall, direction); }
    friend bool operator==(const CallInfo&, const CallInfo&) = default;
};

} // namespace mervanta
