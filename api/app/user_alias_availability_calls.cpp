/*
 * Passes alias checks to the core library: setAlias returns no answer itself, and the results come
 * through the stream of the same checker.
 */
#include "api/app/user_alias_availability_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

void UserAliasAvailabilityCalls::setAlias(const UserAliasAvailability& checker, const QString& alias)
{
    CoreCalls::sync<Unit>(fn::UserAliasAvailability_setAlias, checker, alias);
}

Stream<UserAliasAvailabilityProcess> UserAliasAvailabilityCalls::stream(const UserAliasAvailability& checker)
{
    return CoreCalls::stream<UserAliasAvailabilityProcess>(fn::UserAliasAvailability_stream, checker);
}

} // namespace mervanta
