#pragma once

#include "api/codec/record_hash.h"

#include <QString>

#include <array>
#include <tuple>

namespace mervanta {

// The account data that a successful sign-in or sign-up returns. The
// application does not look into it; it only hands it to App.open. It holds
// the account's session secret: never print or log the value.
struct SigninData {
    QString value;

    static constexpr const char* typeName = "SigninData";
    static constexpr std::array fieldNames = {"value"};
    auto fields() { return std::tie(value); }
    auto fields() const { return std::tie(value); }
    friend bool operator==(const SigninData&, const SigninData&) = default;
};

inline size_t qHash(const SigninData& data, size_t seed = 0)
{
    return recordHash(data, seed);
}

} // namespace mervanta
