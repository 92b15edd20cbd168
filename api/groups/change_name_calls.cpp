/*
 * Creates a rename command through a synchronous call, then sends that handle to the group manager
 * and returns the stream of results.
 */
#include "api/groups/change_name_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

ChangeName ChangeNameCalls::create(const Uid& group, const QString& newName)
{
    return CoreCalls::sync<ChangeName>(fn::ChangeName_new, group, newName);
}

Stream<GroupResult> ChangeNameCalls::send(const ChangeName& command, const GroupManager& groupManager)
{
    return CoreCalls::stream<GroupResult>(fn::ChangeName_send, command, groupManager);
}

} // namespace mervanta
