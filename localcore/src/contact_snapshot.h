#pragma once

#include "contact_data.h"
#include "session.h"

#include <memory>

namespace localcore {

// A contact handle: the contact as it was when the item was made, and the
// session its commands act on.
struct ContactSnapshot {
    std::shared_ptr<Session> session;
    ContactData data;
};

} // namespace localcore
