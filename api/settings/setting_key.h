#pragma once

#include "api/settings/setting_value.h"
#include "api/settings/store_setting_operation.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

namespace mervanta {

// The core library's number for one dotted key name of the settings store.
// The application never computes it: it asks the core library once per key
// name and session and passes the record back by value.
struct SettingKey {
    uint32_t id = 0;

    // The key of a dotted name such as "settings.ui.theme" (core call 232).
    static SettingKey create(const QString& name);

    // The write of `value` for this key, prepared by the core library, or
    // nothing when the store refuses that value for the key; then nothing is
    // to be written.
    std::optional<StoreSettingOperation> withValue(const SettingValue& value) const;

    static constexpr const char* typeName = "SettingKey";
    static constexpr std::array fieldNames = {"id"};
    auto fields() { return std::tie(id); }
    auto fields() const { return std::tie(id); }
    friend bool operator==(const SettingKey&, const SettingKey&) = default;
};

} // namespace mervanta
