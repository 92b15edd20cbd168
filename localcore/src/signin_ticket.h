#pragma once

#include "uuid.h"

#include <optional>
#include <string>
#include <string_view>

namespace localcore {

// What the service hands out on a successful sign-in or sign-up, as the text
// the application passes back to App.open: the server's address, the
// account and the session secret, as a small JSON object.
struct SigninTicket {
    std::string server;
    Uuid account;
    std::string session;

    std::string encode() const;
    // Nothing when the text is not a ticket.
    static std::optional<SigninTicket> decode(std::string_view text);
};

} // namespace localcore
