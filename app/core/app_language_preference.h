#pragma once

#include <QString>

namespace mervanta {

// The user's interface language choice; `system` follows the platform.
enum class AppLanguagePreference {
    system, arabic, bengali, german, french, spanish, portuguese, english, czech, danish, farsi,
    greek, finnish, hindi, hungarian, indonesian, italian, japanese, korean, malay, dutch,
    norwegian, polish, romanian, russian, swedish, thai, turkish, ukrainian, urdu, chinese,
    chineseSimplified, chineseTraditional
};

class AppLanguagePreferenceExtension {
public:
    // The preference stored as a language code; unknown codes give `system`.
    static AppLanguagePreference fromString(const QString& code);
    // The locale name the preference selects ("ar", "zh_CN", ...); empty for
    // `system`.
    static QString localeName(AppLanguagePreference preference);
    // The code the language file holds: "system" or the locale name.
    static QString fileCode(AppLanguagePreference preference);
    // The catalogue key of the preference's label; empty for `system`,
    // whose label is the system-language label.
    static const char* labelKey(AppLanguagePreference preference);
    // The preference in the language file at `path`: its trimmed content
    // looked up by code; a missing or unreadable file gives `system`.
    static AppLanguagePreference readFile(const QString& path);
    // Replaces the file's whole content with the preference's code; a
    // failed write is ignored (the preference then reads as before).
    static void writeFile(const QString& path, AppLanguagePreference preference);
};

} // namespace mervanta
