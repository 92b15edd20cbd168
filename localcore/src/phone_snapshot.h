#pragma once

#include "audio_endpoint.h"
#include "call_switchboard.h"
#include "call_view.h"
#include "session.h"

#include <memory>
#include <optional>
#include <vector>

namespace localcore {

// A PhoneState handle: the phone of one account as it was when the item was
// made (its call, the audio endpoints and the one in use), and where its
// commands go.
struct PhoneSnapshot {
    std::shared_ptr<Session> session;
    std::shared_ptr<CallSwitchboard> board;
    std::optional<CallView> call;
    std::vector<AudioEndpoint> devices;
    std::optional<AudioEndpoint> current;
};

} // namespace localcore
