#pragma once

#include "api/codec/record_hash.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// What a new account is made of; fields in wire order. Absent optional
// texts are sent as absent, never as empty texts.
struct SignupParams {
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    std::optional<QString> username;
    QString password;
    std::optional<QString> inviteCode;

    static constexpr const char* typeName = "SignupParams";
    static constexpr std::array fieldNames = {"firstName", "lastName", "email", "username", "password", "inviteCode"};
    auto fields() { return std::tie(firstName, lastName, email, username, password, inviteCode); }
    auto fields() const { return std::tie(firstName, lastName, email, username, password, inviteCode); }
    friend bool operator==(const SignupParams&, const SignupParams&) = default;

    // Text form for logs, with the password left out.
    QString toString() const;
};

inline size_t qHash(const SignupParams& params, size_t seed = 0)
{
    return recordHash(params, seed);
}

} // namespace mervanta
