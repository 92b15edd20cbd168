#pragma once

#include <cstdint>

namespace localcore {

// Outcomes of setting the own user name or e-mail alias, by wire index.
enum class SetAliasOutcome : int32_t {
    Processing = 0,
    IoError = 1,
    Conflict = 2,
    InvalidAlias = 3,
    AlreadySet = 4,
    ServerError = 5,
    Success = 6,
};

} // namespace localcore
