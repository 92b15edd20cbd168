#pragma once

#include "group_command.h"
#include "session.h"
#include "state_object.h"

namespace localcore {

// The handle objects of the group manager and the group commands.
using GroupManagerObject = StateObject<HandleType::GroupManager, Session>;
using CreateGroupObject = StateObject<HandleType::CreateGroup, GroupCommand>;
using EditMembersObject = StateObject<HandleType::EditMembers, GroupCommand>;
using LeaveGroupObject = StateObject<HandleType::LeaveGroup, GroupCommand>;
using ChangeNameObject = StateObject<HandleType::ChangeName, GroupCommand>;
using ChangeProfilePictureObject = StateObject<HandleType::ChangeProfilePicture, GroupCommand>;

} // namespace localcore
