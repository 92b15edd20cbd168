/*
 * Answers questions about a group's members from the list held by the handle.
 */
#include "members_functions.h"

#include "call.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

void MembersFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Members_get, &MembersFunctions::get},
        {fn::Members_length, &MembersFunctions::length},
    });
}

void MembersFunctions::get(Call& call)
{
    const std::shared_ptr<MemberList> list = MembersObject::readState(call);
    const int64_t index = call.args().readI64();
    // With three members, 0 to 2 are inside; 3 and -1 get only the "absent" flag, not an error.
    // The sign is tested here because the cast to size_t below would turn -1 into a huge index.
    const bool inside = index >= 0 && index < static_cast<int64_t>(list->members.size());
    call.result().writeOptionPresent(inside);
    if (inside) {
        const auto& [uid, permission] = list->members[static_cast<size_t>(index)];
        call.result().writeUuid(uid.bytes());
        call.result().writeEnum(permission);
    }
}

void MembersFunctions::length(Call& call)
{
    call.result().writeI64(static_cast<int64_t>(MembersObject::readState(call)->members.size()));
}

} // namespace localcore
