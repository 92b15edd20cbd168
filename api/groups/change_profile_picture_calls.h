#pragma once

#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/groups/group_result.h"
#include "api/handles/handle_types.h"

namespace mervanta {

// Changing a group's picture: made, given the stored picture, then sent once
// to the group manager.
class ChangeProfilePictureCalls {
public:
    // A new picture command for the group.
    static ChangeProfilePicture create(const Uid& group);
    // The stored attachment that becomes the picture; a refusal (such as an
    // attachment whose transfer is not complete) raises GroupCommandError.
    static void setPicture(const ChangeProfilePicture& command, const AttachmentReady& picture);
    // pending items, then the outcome.
    static Stream<GroupResult> send(const ChangeProfilePicture& command, const GroupManager& groupManager);
};

} // namespace mervanta
