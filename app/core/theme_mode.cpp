/*
 * Maps a theme mode to its stored name, back again, and to its label key, which for system is a
 * different word.
 */
#include "app/core/theme_mode.h"

namespace mervanta {

QString ThemeModeExtension::name(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system: return QStringLiteral("system");
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    }
    return QStringLiteral("light");
}

ThemeMode ThemeModeExtension::fromName(const QString& text)
{
    // The comparison is exact and case-sensitive, so "dark" is found but "Dark" ends in the
    // fallback.
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (text == name(mode))
            return mode;
    }
    return ThemeMode::light;
}

const char* ThemeModeExtension::labelKey(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system: return "automatic";
    case ThemeMode::light: return "light";
    case ThemeMode::dark: return "dark";
    }
    return "light";
}

} // namespace mervanta
