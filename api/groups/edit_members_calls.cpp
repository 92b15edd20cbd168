/*
 * Each method is a single CoreCalls call: create, addOrChange and remove are synchronous, while
 * send opens a stream of GroupResult items. No state is kept here; the EditMembers handle from
 * create is what ties the later calls together.
 */
#include "api/groups/edit_members_calls.h"

#include "api/groups/group_command_error.h"
#include "api/transport/core_calls.h"

namespace mervanta {

EditMembers EditMembersCalls::create(const Uid& group)
{
    return CoreCalls::sync<EditMembers>(fn::EditMembers_new, group);
}

void EditMembersCalls::addOrChange(const EditMembers& command, const Contact& contact, GroupPermission permission)
{
    // Unit means there is no value to return, so a refusal can only show as the thrown
    // GroupCommandError named here; create and send name no such error type.
    CoreCalls::sync<Unit, GroupCommandError>(fn::EditMembers_addOrChange, command, contact, permission);
}

void EditMembersCalls::remove(const EditMembers& command, const Contact& contact)
{
    CoreCalls::sync<Unit, GroupCommandError>(fn::EditMembers_remove, command, contact);
}

Stream<GroupResult> EditMembersCalls::send(const EditMembers& command, const GroupManager& groupManager)
{
    return CoreCalls::stream<GroupResult>(fn::EditMembers_send, command, groupManager);
}

} // namespace mervanta
