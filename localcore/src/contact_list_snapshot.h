#pragma once

#include "session.h"
#include "uuid.h"

#include <memory>
#include <optional>
#include <vector>

namespace localcore {

// A contact list as a handle holds it: the rows of one filter at the time it
// was made, or, for the session's write-only list, no rows of its own (it
// reads every contact as they are when asked).
struct ContactListSnapshot {
    std::shared_ptr<Session> session;
    std::optional<std::vector<Uuid>> rows;
};

} // namespace localcore
