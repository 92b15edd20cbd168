#pragma once

#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/groups/group_result.h"
#include "api/handles/handle_types.h"

namespace mervanta {

// Leaving a group: made, then sent once to the group manager.
class LeaveGroupCalls {
public:
    // A new leave command for the group.
    static LeaveGroup create(const Uid& group);
    // pending items, then the outcome.
    static Stream<GroupResult> send(const LeaveGroup& command, const GroupManager& groupManager);
};

} // namespace mervanta
