#pragma once

#include "uuid.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace localcore {

// The contents of a group command handle (CreateGroup, EditMembers,
// LeaveGroup, ChangeName, ChangeProfilePicture) as its setters fill it; it is
// carried out when it is sent, once.
struct GroupCommand {
    std::mutex mutex;
    // The group it changes (every command but CreateGroup).
    std::optional<Uuid> group;
    // The new group's name, or the new name.
    std::string name;
    // Members to add or change, with their permission (0 admin, 1 user).
    std::vector<std::pair<Uuid, int32_t>> additions;
    std::vector<Uuid> removals;
    std::optional<Uuid> picture;
    bool sent = false;
};

} // namespace localcore
