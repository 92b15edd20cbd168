/*
 * Converts identifiers between text and their 16-byte form for calls arriving through the function
 * table; text that does not parse is answered with an absent option, so the bytes follow the
 * presence flag only when it is true.
 */
#include "uid_functions.h"

#include "call.h"
#include "function_table.h"
#include "uuid.h"

namespace localcore {

void UidFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Uid_parse, &UidFunctions::parse},
        {fn::Uid_toString, &UidFunctions::toString},
    });
}

void UidFunctions::parse(Call& call)
{
    const std::optional<Uuid> uid = Uuid::parse(call.args().readText());
    call.result().writeOptionPresent(uid.has_value());
    if (uid)
        call.result().writeUuid(uid->bytes());
}

void UidFunctions::toString(Call& call)
{
    call.result().writeText(Uuid(call.args().readUuid()).toString());
}

} // namespace localcore
