#pragma once

#include "api/contacts/uid.h"

#include <QList>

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

    // The participants as the call screen lists them: the user first
    // (active, muted as the own microphone), then the others, leaving out
    // any entry that carries the user's own uid.
    static QList<ConferenceMember> participants(const Uid& own, bool ownMuted, const QList<ConferenceMember>& others)
    {
        QList<ConferenceMember> all{{own, true, ownMuted}};
        for (const ConferenceMember& member : others) {
            if (member.uid != own) {
                all.append(member);
            }
        }
        return all;
    }

    static constexpr const char* typeName = "ConferenceMember";
    static constexpr std::array fieldNames = {"uid", "active", "muted"};
    auto fields() { return std::tie(uid, active, muted); }
    auto fields() const { return std::tie(uid, active, muted); }
    friend bool operator==(const ConferenceMember&, const ConferenceMember&) = default;
};

} // namespace mervanta
