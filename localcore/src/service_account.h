#pragma once

#include "uuid.h"

#include <optional>
#include <string>

namespace localcore {

// One account of the service directory, as other parts of the core read it.
struct ServiceAccount {
    Uuid uid;
    std::string firstName;
    std::string lastName;
    std::optional<std::string> username;
    std::optional<std::string> email;
    // The display name of the account's profile; absent until it is set.
    std::optional<std::string> displayName;
};

} // namespace localcore
