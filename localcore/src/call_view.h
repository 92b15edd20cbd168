#pragma once

#include "uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

// One call as one participant sees it, in the terms of the call state that
// goes on the wire.
struct CallView {
    // CallState tags.
    enum Phase : int32_t {
        Contacting = 0,
        Ringing = 1,
        Connecting = 2,
        Securing = 3,
        Confirmed = 4,
        Reconnecting = 5,
        Disconnected = 6,
    };
    // CallSecureState tags.
    enum Security : int32_t { Suiteb = 0, SuitebNewCertificate = 1, Srtp = 2 };
    // CallEndStatus indices.
    enum EndStatus : int32_t {
        ContactUnavailable = 0,
        NetworkError = 1,
        Busy = 2,
        Rejected = 3,
        Missed = 4,
        Canceled = 5,
        NoAnswer = 6,
        Hangup = 7,
    };
    // CallDirection indices.
    enum Direction : int32_t { Incoming = 0, Outgoing = 1 };

    struct Member {
        Uuid uid;
        bool active = false;
        bool muted = false;
    };

    std::string callId;
    std::optional<std::string> displayName;
    std::optional<Uuid> peerUid;
    std::optional<std::string> peerAlias;
    bool video = false;
    Direction direction = Outgoing;
    Phase phase = Contacting;
    bool muted = false;
    bool peerMuted = false;
    // Microseconds since the epoch (UTC).
    int64_t start = 0;
    int64_t end = 0;
    Security security = Srtp;
    std::string certificate;
    std::string fingerprint;
    EndStatus endStatus = Hangup;
    // Conference calls: the other participants.
    bool conference = false;
    std::vector<Member> members;
    // Video flows from this side / from the other side.
    bool ownVideo = false;
    bool peerVideo = false;

    bool isEstablished() const { return phase >= Connecting && phase <= Reconnecting; }
};

} // namespace localcore
