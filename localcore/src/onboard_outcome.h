#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace localcore {

// Outcomes of the onboarding requests (sign-in, sign-up, password reset), by
// their index on the wire. Sign-in and sign-up items are unions with these
// tags; `success` carries the account data.
enum class OnboardOutcome : int32_t {
    Processing = 0,
    IoError = 1,
    UserNeedsVerification = 2,
    InvalidInviteCode = 3,
    InvalidCredentials = 4,
    IdentifierTaken = 5,
    ServerError = 6,
    Success = 7,
};

inline constexpr std::array<std::string_view, 8> kOnboardOutcomeNames = {
    "processing",         "ioError",         "userNeedsVerification", "invalidInviteCode",
    "invalidCredentials", "identifierTaken", "serverError",           "success"};

} // namespace localcore
