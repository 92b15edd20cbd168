/*
 * Forwards the calls on an alias checker to the AliasChecker the call refers to: setAlias replaces
 * the alias and wakes the streams, while stream adds the call's sink as a subscriber.
 */
#include "alias_availability_functions.h"

#include "call.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

void AliasAvailabilityFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::UserAliasAvailability_setAlias, &AliasAvailabilityFunctions::setAlias},
        {fn::UserAliasAvailability_stream, &AliasAvailabilityFunctions::stream},
    });
}

void AliasAvailabilityFunctions::setAlias(Call& call)
{
    AliasCheckerObject::readState(call)->setAlias(call.args().readText());
}

void AliasAvailabilityFunctions::stream(Call& call)
{
    AliasCheckerObject::readState(call)->subscribe(call.sink());
}

} // namespace localcore
