/*
 * Reads a member-list snapshot with two synchronous core calls: length gives the bound, and get
 * yields one identifier and permission pair per index.
 */
#include "api/contacts/members_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t MembersCalls::length(const Members& members)
{
    return CoreCalls::sync<int64_t>(fn::Members_length, members);
}

std::optional<std::pair<Uid, GroupPermission>> MembersCalls::get(const Members& members, int64_t index)
{
    return CoreCalls::sync<std::optional<std::pair<Uid, GroupPermission>>>(fn::Members_get, members, index);
}

} // namespace mervanta
