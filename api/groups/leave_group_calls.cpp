/*
 * Makes a leave command with a synchronous call and sends it with a stream call; the returned
 * LeaveGroup handle is the only link between the two.
 */
#include "api/groups/leave_group_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

LeaveGroup LeaveGroupCalls::create(const Uid& group)
{
    return CoreCalls::sync<LeaveGroup>(fn::LeaveGroup_new, group);
}

Stream<GroupResult> LeaveGroupCalls::send(const LeaveGroup& command, const GroupManager& groupManager)
{
    return CoreCalls::stream<GroupResult>(fn::LeaveGroup_send, command, groupManager);
}

} // namespace mervanta
