#pragma once

#include "api/contacts/group_permission.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace mervanta {

// The operations of a group's member-list snapshot. The list goes first,
// borrowed.
class MembersCalls {
public:
    // Number of members: 0 to length - 1.
    static int64_t length(const Members& members);
    // The member at an index with its permission; nothing outside the list.
    static std::optional<std::pair<Uid, GroupPermission>> get(const Members& members, int64_t index);
};

} // namespace mervanta
