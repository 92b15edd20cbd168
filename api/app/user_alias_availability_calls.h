#pragma once

#include "api/app/user_alias_availability_process.h"
#include "api/async/stream.h"
#include "api/handles/handle_types.h"

#include <QString>

namespace mervanta {

// The operations of a UserAliasAvailability checker (passed borrowed):
// setAlias names the user name or e-mail alias to check, and the stream
// answers for the alias last set.
class UserAliasAvailabilityCalls {
public:
    // Function 118.
    static void setAlias(const UserAliasAvailability& checker, const QString& alias);
    // Function 119.
    static Stream<UserAliasAvailabilityProcess> stream(const UserAliasAvailability& checker);
};

} // namespace mervanta
