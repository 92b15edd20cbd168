#pragma once

#include "uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace localcore {

// One account of the service directory, as other parts of the core read it.
struct ServiceAccount {
    Uuid uid;
    std::string firstName;
    std::string lastName;
    std::optional<std::string> username;
    std::optional<std::string> email;
    // The account's profile: display name, the second text the profile
    // keeps, and the attachment that holds the picture; absent until set.
    std::optional<std::string> displayName;
    std::optional<std::string> profileOther;
    std::optional<Uuid> picture;

    // The user name when there is one, else the e-mail alias.
    std::string mainAlias() const { return username ? *username : email.value_or(std::string()); }
    // The display name of the profile, else the first and last name.
    std::string display() const;
    // The display name the own profile reports: the one set, else the
    // first and last name given at sign-up (the name others see); absent
    // only when neither is there.
    std::optional<std::string> profileDisplay() const;
    // Every alias: the user name, then the e-mail alias.
    std::vector<std::string> aliases() const;
    // The account's key fingerprint as shown to users: 40 hexadecimal digits
    // in groups of four.
    std::string fingerprint() const;
};

} // namespace localcore
