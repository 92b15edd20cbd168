/*
 * Forwards the alias operations to the core library, with the borrowed handle as first argument.
 * Nothing is cached here, so the aliases in force are learned from the getCurrent stream.
 */
#include "api/messaging/user_aliases_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<Aliases> UserAliasesCalls::getCurrent(const UserAliases& aliases)
{
    return CoreCalls::stream<Aliases>(fn::UserAliases_getCurrent, aliases);
}

// The optional is passed on unchecked, absent or not; whether an alias was acceptable shows only
// in the items of the stream.
Stream<SetAliasResult> UserAliasesCalls::setEmail(const UserAliases& aliases, const std::optional<QString>& alias)
{
    return CoreCalls::stream<SetAliasResult>(fn::UserAliases_setEmail, aliases, alias);
}

Stream<SetAliasResult> UserAliasesCalls::setHandle(const UserAliases& aliases, const std::optional<QString>& alias)
{
    return CoreCalls::stream<SetAliasResult>(fn::UserAliases_setHandle, aliases, alias);
}

} // namespace mervanta
