#pragma once

#include "api/codec/record_hash.h"

#include <QString>

#include <array>
#include <tuple>

namespace mervanta {

// Version texts of the core library and the libraries it runs on.
struct Versions {
    QString firstVersion;
    QString secondVersion;
    // May contain the word "OpenSSL", which the advanced-information page removes.
    QString cryptoLibraryVersion;
    QString coreVersion;
    bool fipsMode = false;

    static constexpr const char* typeName = "Versions";
    static constexpr std::array fieldNames = {"firstVersion", "secondVersion", "cryptoLibraryVersion", "coreVersion",
                                              "fipsMode"};
    auto fields() { return std::tie(firstVersion, secondVersion, cryptoLibraryVersion, coreVersion, fipsMode); }
    auto fields() const { return std::tie(firstVersion, secondVersion, cryptoLibraryVersion, coreVersion, fipsMode); }
    friend bool operator==(const Versions&, const Versions&) = default;
};

inline size_t qHash(const Versions& versions, size_t seed = 0)
{
    return recordHash(versions, seed);
}

} // namespace mervanta
