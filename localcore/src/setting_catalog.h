#pragma once

#include "setting_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace localcore {

// The keys of the settings store: each dotted name has a number (its place
// in the table, from 1), the kind of value it holds and the store's default.
// Names outside the table are not keys of the store.
class SettingCatalog {
public:
    enum class Kind { Text, Integer, Flag, TextList };

    struct Entry {
        std::string_view name;
        Kind kind;
        // The default, unless a special default below applies.
        SettingData fixedDefault;
        enum class Special { None, ExportFolder, StunServers, TurnServers } special = Special::None;
    };

    static std::optional<uint32_t> idOf(std::string_view name);
    // Nothing for a number that names no key.
    static const Entry* entry(uint32_t id);
    // The store's default for the key; serviceHost is the host of the
    // session's server, which the call-routing defaults name.
    static SettingData defaultOf(const Entry& entry, const std::string& serviceHost);
    // True when the key may hold the value: a value of the key's kind, or
    // null or reset.
    static bool accepts(const Entry& entry, const SettingData& value);
};

} // namespace localcore
