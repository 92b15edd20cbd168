#pragma once

#include "api/calls/call_end_status.h"
#include "api/calls/call_info.h"
#include "api/calls/call_secure_state.h"
#include "api/codec/union_codec.h"

#include <QDateTime>

#include <array>
#include <optional>
#include <tuple>
#include <variant>

namespace mervanta {

// A call from setup to end. Every variant begins with the call, the own
// mute flag and the peer's mute flag; `confirmed` and `reconnecting` add
// the start and the security, `disconnected` the start, the end, the
// security and how the call ended.
struct CallState {
    template <int Tag>
    struct Basic {
        CallInfo callInfo;
        bool mutedAudio;
        bool peerMutedAudio;
        static constexpr std::array fieldNames = {"callInfo", "mutedAudio", "peerMutedAudio"};
        auto fields() { return std::tie(callInfo, mutedAudio, peerMutedAudio); }
        auto fields() const { return std::tie(callInfo, mutedAudio, peerMutedAudio); }
        friend bool operator==(const Basic&, const Basic&) = default;
    };
    using Contacting = Basic<0>;
    using Ringing = Basic<1>;
    using Connecting = Basic<2>;
    using Securing = Basic<3>;

    // The call is established; its running time counts from `start`.
    template <int Tag>
    struct Established {
        CallInfo callInfo;
        bool mutedAudio;
        bool peerMutedAudio;
        QDateTime start;
        CallSecureState secureState;
        static constexpr std::array fieldNames = {"callInfo", "mutedAudio", "peerMutedAudio", "start", "secureState"};
        auto fields() { return std::tie(callInfo, mutedAudio, peerMutedAudio, start, secureState); }
        auto fields() const { return std::tie(callInfo, mutedAudio, peerMutedAudio, start, secureState); }
        friend bool operator==(const Established&, const Established&) = default;
    };
    using Confirmed = Established<4>;
    // Still in progress, with the same start and security.
    using Reconnecting = Established<5>;

    struct Disconnected {
        CallInfo callInfo;
        bool mutedAudio;
        bool peerMutedAudio;
        QDateTime start;
        QDateTime end;
        CallSecureState secureState;
        CallEndStatus endStatus;
        static constexpr std::array fieldNames
            = {"callInfo", "mutedAudio", "peerMutedAudio", "start", "end", "secureState", "endStatus"};
        auto fields() { return std::tie(callInfo, mutedAudio, peerMutedAudio, start, end, secureState, endStatus); }
        auto fields() const
        {
            return std::tie(callInfo, mutedAudio, peerMutedAudio, start, end, secureState, endStatus);
        }
        friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };

    using Variants = std::variant<Contacting, Ringing, Connecting, Securing, Confirmed, Reconnecting, Disconnected>;
    Variants value;

    // The fields every variant carries.
    const CallInfo& callInfo() const;
    bool mutedAudio() const;
    bool peerMutedAudio() const;
    // Present from `confirmed` on.
    std::optional<QDateTime> start() const;
    const CallSecureState* secureState() const;
    // Present for `disconnected` only.
    std::optional<CallEndStatus> endStatus() const;

    static constexpr const char* typeName = "CallState";
    static constexpr std::array variantNames
        = {"contacting", "ringing", "connecting", "securing", "confirmed", "reconnecting", "disconnected"};
    friend bool operator==(const CallState&, const CallState&) = default;
};

} // namespace mervanta
