#pragma once

#include "api/contacts/uid.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// Who is at the other end of a call.
struct PeerInfo {
    std::optional<Uid> uid;
    std::optional<QString> alias;

    static constexpr const char* typeName = "PeerInfo";
    static constexpr std::array fieldNames = {"uid", "alias"};
    auto fields() { return std::tie(uid, alias); }
    auto fields() const { return std::tie(uid, alias); }
    friend bool operator==(const PeerInfo&, const PeerInfo&) = default;
};

} // namespace mervanta
