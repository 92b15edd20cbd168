#pragma once

#include "api/contacts/uid.h"
#include "api/groups/group_result.h"

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// Items of sending a group creation; `uid` names the new group and comes
// with success.
struct CreateGroupResult {
    std::optional<Uid> uid;
    GroupResult result = GroupResult::pending;

    static constexpr const char* typeName = "CreateGroupResult";
    static constexpr std::array fieldNames = {"uid", "result"};
    auto fields() { return std::tie(uid, result); }
    auto fields() const { return std::tie(uid, result); }
    friend bool operator==(const CreateGroupResult&, const CreateGroupResult&) = default;
};

} // namespace mervanta
