#pragma once

#include "json_value.h"

#include <optional>
#include <string>

namespace localcore {

class ServiceHub;

// The control command that fills one profile's mailbox for tests and
// benchmarks, in one transaction:
//   {"cmd":"seed_mail","profile":"<folder>","folder":"inbox","count":10000,
//    "perThread":4,"sender":"<uid>","body":"<div>...</div>","moreRecipients":0}
// "folder" is inbox, archived, sent, trash or other (then "name" names the
// user folder, which must exist). Only "count" is required; "perThread"
// defaults to 1, the sender to a new user the service does not know (the
// profile's own account for sent), the body to a short paragraph,
// "moreRecipients" (further To recipients of random uids) to 0, the
// profile to the one MERVANTA_PROFILE_DIR names, which must have its
// session open. Answers {"ok":true,"threads":<number of threads made>}.
class MailControl {
public:
    // The answer, or nothing when the command is not this one. Throws
    // std::exception for a malformed request or a profile without a session.
    static std::optional<JsonValue> handle(ServiceHub& hub, const std::string& name, const JsonValue& request);
};

} // namespace localcore
