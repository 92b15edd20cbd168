#pragma once

#include "api/codec/union_codec.h"
#include "api/settings/setting_value.h"

#include <array>
#include <tuple>
#include <variant>

namespace mervanta {

// One answer of a settings read: a value stored for the key, or the store's
// default when none was stored. Callers use the value inside either alike.
struct ReadSettingValue {
    struct Specified {
        SettingValue value;
        static constexpr std::array fieldNames = {"value"};
        auto fields() { return std::tie(value); }
        auto fields() const { return std::tie(value); }
        friend bool operator==(const Specified&, const Specified&) = default;
    };
    struct Default {
        SettingValue value;
        static constexpr std::array fieldNames = {"value"};
        auto fields() { return std::tie(value); }
        auto fields() const { return std::tie(value); }
        friend bool operator==(const Default&, const Default&) = default;
    };

    using Variants = std::variant<Specified, Default>;
    Variants value;

    // The value inside either variant.
    const SettingValue& settingValue() const
    {
        return std::visit([](const auto& variant) -> const SettingValue& { return variant.value; }, value);
    }
    bool isDefault() const { return std::holds_alternative<Default>(value); }

    static constexpr const char* typeName = "ReadSettingValue";
    static constexpr std::array variantNames = {"specified", "default_"};
    friend bool operator==(const ReadSettingValue&, const ReadSettingValue&) = default;
};

} // namespace mervanta
