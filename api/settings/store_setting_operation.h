#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// A write that the core library prepared for one key and one value. The
// bytes are the core library's encoding of the value for that key; the
// application passes them back unread.
struct StoreSettingOperation {
    uint32_t key = 0;
    QByteArray bytes;

    static constexpr const char* typeName = "StoreSettingOperation";
    static constexpr std::array fieldNames = {"key", "bytes"};
    auto fields() { return std::tie(key, bytes); }
    auto fields() const { return std::tie(key, bytes); }
    friend bool operator==(const StoreSettingOperation&, const StoreSettingOperation&) = default;
};

} // namespace mervanta
