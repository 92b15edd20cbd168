#pragma once

#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/groups/group_result.h"
#include "api/handles/handle_types.h"

#include <QString>

namespace mervanta {

// Renaming a group: made, then sent once to the group manager.
class ChangeNameCalls {
public:
    // A new rename command for the group.
    static ChangeName create(const Uid& group, const QString& newName);
    // pending items, then the outcome.
    static Stream<GroupResult> send(const ChangeName& command, const GroupManager& groupManager);
};

} // namespace mervanta
