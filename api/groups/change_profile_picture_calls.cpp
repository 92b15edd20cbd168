/*
 * Wraps the steps of a group picture change: create a command, set its picture, then send it. The
 * command handle carries the state between calls.
 */
#include "api/groups/change_profile_picture_calls.h"

#include "api/groups/group_command_error.h"
#include "api/transport/core_calls.h"

namespace mervanta {

ChangeProfilePicture ChangeProfilePictureCalls::create(const Uid& group)
{
    return CoreCalls::sync<ChangeProfilePicture>(fn::ChangeProfilePicture_new, group);
}

void ChangeProfilePictureCalls::setPicture(const ChangeProfilePicture& command, const AttachmentReady& picture)
{
    // Unit means there is no result to return; the second type argument selects the error raised
    // on refusal.
    CoreCalls::sync<Unit, GroupCommandError>(fn::ChangeProfilePicture_setPicture, command, picture);
}

Stream<GroupResult> ChangeProfilePictureCalls::send(const ChangeProfilePicture& command,
                                                    const GroupManager& groupManager)
{
    return CoreCalls::stream<GroupResult>(fn::ChangeProfilePicture_send, command, groupManager);
}

} // namespace mervanta
