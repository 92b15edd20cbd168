#pragma once

// How long the mail store's commands wait for their first answer
// (firstWithin): 10 seconds for mail and folder commands, 300 seconds for a
// part of a mail's file, 5 seconds for a contact or a group's members that
// the recipient picker and group expansion look up.

#include "app/core/first_within.h"

#include <chrono>

namespace mervanta {

inline constexpr std::chrono::milliseconds kMailCommandWait{10000};
inline constexpr std::chrono::milliseconds kMailPartWait{300000};
inline constexpr std::chrono::milliseconds kMailLookupWait{5000};

} // namespace mervanta
