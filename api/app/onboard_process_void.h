#pragma once

#include "api/codec/enum_traits.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Outcome of an onboarding request without data (the password-reset items).
// The sign-in and sign-up items (OnboardProcessSigninData) have the same
// eight variants in the same order.
enum class OnboardProcessVoid : int32_t {
    processing = 0,
    ioError = 1,
    userNeedsVerification = 2,
    invalidInviteCode = 3,
    invalidCredentials = 4,
    identifierTaken = 5,
    serverError = 6,
    success = 7,
};

template <>
struct EnumTraits<OnboardProcessVoid> {
    static constexpr const char* typeName = "OnboardProcessVoid";
    static constexpr std::array<const char*, 8> names = {
        "processing",         "ioError",         "userNeedsVerification", "invalidInviteCode",
        "invalidCredentials", "identifierTaken", "serverError",           "success"};
};

} // namespace mervanta
