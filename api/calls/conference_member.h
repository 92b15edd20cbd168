#pragma once

#include "api/contacts/uid.h"

#include <array>
#include <tuple>

namespace mervanta {

// One other participant of a conference call.
struct ConferenceMember {
    Uid uid;
    // Connected; an inactive participant is drawn greyed out.
    bool active = false;
    // The participant's microphone is muted.
    bool muted = false;

    static constexpr const char* typeName = "ConferenceMember";
    static constexpr std::array fieldNames = {"uid", "active", "muted"};
    auto fields() { return std::tie(uid, active, muted); }
    auto fields() const { return std::tie(uid, active, muted); }
    friend bool operator==(const ConferenceMember&, const ConferenceMember&) = default;
};

} // namespace mervanta
