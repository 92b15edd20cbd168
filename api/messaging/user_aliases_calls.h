#pragma once

#include "api/async/stream.h"
#include "api/handles/handle_types.h"
#include "api/messaging/aliases.h"
#include "api/messaging/set_alias_result.h"

#include <QString>

#include <optional>

namespace mervanta {

// The operations of the user's own user name and e-mail alias. The handle
// goes first, borrowed.
class UserAliasesCalls {
public:
    // The current aliases, then every change.
    static Stream<Aliases> getCurrent(const UserAliases& aliases);
    // Sets the e-mail alias or the user name: processing items,
    // then the outcome.
    static Stream<SetAliasResult> setEmail(const UserAliases& aliases, const std::optional<QString>& alias);
    static Stream<SetAliasResult> setHandle(const UserAliases& aliases, const std::optional<QString>& alias);
};

} // namespace mervanta
