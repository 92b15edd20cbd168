#include "api/messaging/user_aliases_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<Aliases> UserAliasesCalls::getCurrent(const UserAliases& aliases)
{
    return CoreCalls::stream<Aliases>(120, aliases);
}

Stream<SetAliasResult> UserAliasesCalls::setEmail(const UserAliases& aliases, const std::optional<QString>& alias)
{
    return CoreCalls::stream<SetAliasResult>(121, aliases, alias);
}

Stream<SetAliasResult> UserAliasesCalls::setHandle(const UserAliases& aliases, const std::optional<QString>& alias)
{
    return CoreCalls::stream<SetAliasResult>(122, aliases, alias);
}

} // namespace mervanta
