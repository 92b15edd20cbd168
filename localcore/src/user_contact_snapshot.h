#pragma once

#include "service_account.h"
#include "session.h"

#include <memory>

namespace localcore {

// The user's own contact as it was when the item was made, and the session
// its commands act on.
struct UserContactSnapshot {
    std::shared_ptr<Session> session;
    ServiceAccount account;
};

} // namespace localcore
