#pragma once

#include "api/async/stream.h"
#include "api/contacts/group_permission.h"
#include "api/contacts/uid.h"
#include "api/groups/group_result.h"
#include "api/handles/handle_types.h"

namespace mervanta {

// A change of a group's members: made, filled with additions and removals,
// then sent once to the group manager.
class EditMembersCalls {
public:
    // A new member-change command for the group.
    static EditMembers create(const Uid& group);
    // Adds a member or changes its permission; a refusal raises
    // GroupCommandError.
    static void addOrChange(const EditMembers& command, const Contact& contact, GroupPermission permission);
    // Removes a member; a refusal raises GroupCommandError.
    static void remove(const EditMembers& command, const Contact& contact);
    // pending items, then the outcome.
    static Stream<GroupResult> send(const EditMembers& command, const GroupManager& groupManager);
};

} // namespace mervanta
