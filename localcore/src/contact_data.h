#pragma once

#include "uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

// One contact as a snapshot: a person or a group of the user's list, or a
// user of the directory who is no contact (a group member).
struct ContactData {
    // Wire indices of the contact's kind.
    enum Kind : int32_t { Person = 0, Group = 1 };

    Uuid uid;
    Kind kind = Person;
    bool isContact = false;
    std::string display;
    std::optional<std::string> nickname;
    bool favorite = false;
    bool muted = false;
    std::vector<std::string> aliases;
    std::string mainAlias;
    std::optional<std::string> fingerprint;
    bool sendMessageAllowed = false;
    // The members of a group, with their permission (0 admin, 1 user).
    std::vector<std::pair<Uuid, int32_t>> members;
};

} // namespace localcore
