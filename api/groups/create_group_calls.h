#pragma once

#include "api/async/stream.h"
#include "api/contacts/group_permission.h"
#include "api/groups/create_group_result.h"
#include "api/handles/handle_types.h"

#include <QString>

namespace mervanta {

// A group creation: made, filled with members, then sent once to the group
// manager.
class CreateGroupCalls {
public:
    // A new creation command for a group of that name.
    static CreateGroup create(const QString& groupName);
    // Adds a member; a refusal raises GroupCommandError.
    static void addMember(const CreateGroup& command, const Contact& contact, GroupPermission permission);
    // pending items, then the outcome with the new group's identifier.
    static Stream<CreateGroupResult> send(const CreateGroup& command, const GroupManager& groupManager);
};

} // namespace mervanta
