#pragma once

#include "uuid.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace localcore {

// A group's members as a handle holds them: identifier and permission
// (0 admin, 1 user).
struct MemberList {
    std::vector<std::pair<Uuid, int32_t>> members;
};

} // namespace localcore
