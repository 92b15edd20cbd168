#pragma once

#include "api/contacts/uid.h"
#include "api/mail/email_sent_status.h"

#include <array>
#include <tuple>

namespace mervanta {

// One recipient of a mail with the mail's delivery state to them.
struct EmailRecipient {
    Uid uid;
    EmailSentStatus status = EmailSentStatus::pending;

    static constexpr const char* typeName = "EmailRecipient";
    static constexpr std::array fieldNames = {"uid", "status"};
    auto fields() { return std::tie(uid, status); }
    auto fields() const { return std::tie(uid, status); }
    friend bool operator==(const EmailRecipient&, const EmailRecipient&) = default;
};

} // namespace mervanta
