#pragma once

#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/groups/group_result.h"
#include "api/handles/handle_types.h"

namespace mervanta {

// Leaving a group: made, then sent once to the group manager.
class LeaveGroupCalls {
public:
    // A new leave command for the group (79).
    static LeaveGroup create(const Uid& group);
    // pending items, then the outcome (80).
    static Stream<GroupResult> send(const LeaveGroup& command, const GroupManager& groupManager);
};

} // namespace mervanta
