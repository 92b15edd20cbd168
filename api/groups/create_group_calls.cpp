/*
 * Wraps group creation as successive calls on one command handle, so members must be added before
 * send passes it to the group manager.
 */
#include "api/groups/create_group_calls.h"

#include "api/groups/group_command_error.h"
#include "api/transport/core_calls.h"

namespace mervanta {

CreateGroup CreateGroupCalls::create(const QString& groupName)
{
    return CoreCalls::sync<CreateGroup>(fn::CreateGroup_new, groupName);
}

void CreateGroupCalls::addMember(const CreateGroup& command, const Contact& contact, GroupPermission permission)
{
    // Takes one contact per call; a refusal surfaces here, not in the stream from send.
    CoreCalls::sync<Unit, GroupCommandError>(fn::CreateGroup_addMember, command, contact, permission);
}

Stream<CreateGroupResult> CreateGroupCalls::send(const CreateGroup& command, const GroupManager& groupManager)
{
    return CoreCalls::stream<CreateGroupResult>(fn::CreateGroup_send, command, groupManager);
}

} // namespace mervanta
