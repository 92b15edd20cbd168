#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// How a preference's value is written to and read from the settings store.
enum class SettingKind { string, integer, boolean, decimal, list };

class SettingKindExtension {
public:
    // A decimal preference is stored as text: the number's shortest decimal
    // form, with ".0" for whole numbers (1 is "1.0", 1.25 is "1.25").
    static QString decimalText(double value);
    // The stored text as a number; none when it is no decimal number.
    static std::optional<double> parseDecimal(const QString& text);
};

} // namespace mervanta
