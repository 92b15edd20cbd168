#pragma once

#include <QString>

namespace mervanta {

// Which of the two themes the application uses: the platform's choice, or
// always light or dark.
enum class ThemeMode { system, light, dark };

class ThemeModeExtension {
public:
    // The stored form: the value's name.
    static QString name(ThemeMode mode);
    // The first mode whose name equals `text`; anything else gives `light`.
    static ThemeMode fromName(const QString& text);
    // The catalogue key of the mode's label.
    static const char* labelKey(ThemeMode mode);
};

} // namespace mervanta
