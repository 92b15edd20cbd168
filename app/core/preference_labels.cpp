/*
 * Picks the translated text shown for a preference value. The small enums choose a catalogue
 * method by a switch; languages go through two tables of member-function pointers, one indexed by
 * the preference's position and one searched by language code. Because the tables hold methods and
 * not texts, a label is read at each call from the catalogue passed in. The system language takes
 * its own path, which names the detected language and tells whether a supported locale matches it.
 */
#include "app/core/preference_labels.h"

#include "app/l10n/app_locale.h"
#include "app_localizations.h"

#include <array>
#include <utility>

namespace mervanta {

namespace {

using Text = QString (AppLocalizations::*)() const;

// The catalogue's names of languages by their code.
constexpr std::array<std::pair<const char*, Text>, 30> kLanguageNames{{
    {"ar", &AppLocalizations::arabic},     {"bn", &AppLocalizations::bengali},   {"en", &AppLocalizations::english},
    {"fa", &AppLocalizations::farsi},      {"de", &AppLocalizations::german},    {"fr", &AppLocalizations::french},
    {"es", &AppLocalizations::spanish},    {"pt", &AppLocalizations::portuguese}, {"cs", &AppLocalizations::czech},
    {"da", &AppLocalizations::danish},     {"el", &AppLocalizations::greek},     {"fi", &AppLocalizations::finnish},
    {"hi", &AppLocalizations::hindi},      {"hu", &AppLocalizations::hungarian}, {"id", &AppLocalizations::indonesian},
    {"it", &AppLocalizations::italian},    {"ja", &AppLocalizations::japanese},  {"ko", &AppLocalizations::korean},
    {"ms", &AppLocalizations::malay},      {"nl", &AppLocalizations::dutch},     {"no", &AppLocalizations::norwegian},
    {"pl", &AppLocalizations::polish},     {"ro", &AppLocalizations::romanian},  {"ru", &AppLocalizations::russian},
    {"sv", &AppLocalizations::swedish},    {"th", &AppLocalizations::thai},      {"tr", &AppLocalizations::turkish},
    {"uk", &AppLocalizations::ukrainian},  {"ur", &AppLocalizations::urdu},      {"zh", &AppLocalizations::chinese},
}};

// The label of each preference but `system`, in declaration order.
constexpr std::array<Text, 32> kPreferenceLabels{
    &AppLocalizations::arabic,     &AppLocalizations::bengali,   &AppLocalizations::german,
    &AppLocalizations::french,     &AppLocalizations::spanish,   &AppLocalizations::portuguese,
    &AppLocalizations::english,    &AppLocalizations::czech,     &AppLocalizations::danish,
    &AppLocalizations::farsi,      &AppLocalizations::greek,     &AppLocalizations::finnish,
    &AppLocalizations::hindi,      &AppLocalizations::hungarian, &AppLocalizations::indonesian,
    &AppLocalizations::italian,    &AppLocalizations::japanese,  &AppLocalizations::korean,
    &AppLocalizations::malay,      &AppLocalizations::dutch,     &AppLocalizations::norwegian,
    &AppLocalizations::polish,     &AppLocalizations::romanian,  &AppLocalizations::russian,
    &AppLocalizations::swedish,    &AppLocalizations::thai,      &AppLocalizations::turkish,
    &AppLocalizations::ukrainian,  &AppLocalizations::urdu,      &AppLocalizations::chinese,
    &AppLocalizations::chineseSimplified, &AppLocalizations::chineseTraditional,
};

} // namespace

QString PreferenceLabels::of(const AppLocalizations& texts, LaunchAtStartupOption option)
{
    switch (option) {
    case LaunchAtStartupOption::disabled: return texts.disabled();
    case LaunchAtStartupOption::systemTray: return texts.minimizeToTray();
    case LaunchAtStartupOption::enabled: return texts.launchAtStartup();
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer.
    return texts.disabled();
}

QString PreferenceLabels::of(const AppLocalizations& texts, EmailBulletStyle style)
{
    switch (style) {
    case EmailBulletStyle::disc: return texts.mailBulletDisc();
    case EmailBulletStyle::circle: return texts.mailBulletCircle();
    case EmailBulletStyle::square: return texts.mailBulletSquare();
    }
    // An unknown style is labelled as a circle, not as the first style of the switch.
    return texts.mailBulletCircle();
}

QString PreferenceLabels::of(const AppLocalizations& texts, EmailNumberingStyle style)
{
    switch (style) {
    case EmailNumberingStyle::numberDot: return texts.mailNumberingNumberDot();
    case EmailNumberingStyle::numberBracket: return texts.mailNumberingNumberBracket();
    case EmailNumberingStyle::lowerCaseLetterDot: return texts.mailNumberingLowerLetterDot();
    case EmailNumberingStyle::upperCaseLetterDot: return texts.mailNumberingUpperLetterDot();
    }
    return texts.mailNumberingNumberDot();
}

QString PreferenceLabels::of(const AppLocalizations& texts, ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system: return texts.automatic();
    case ThemeMode::light: return texts.light();
    case ThemeMode::dark: return texts.dark();
    }
    // An unknown mode is labelled light, not automatic.
    return texts.light();
}

QString PreferenceLabels::of(const AppLocalizations& texts, AppLanguagePreference preference)
{
    // `system` has no entry in the label table and its text depends on the machine's locale, so it
    // must be handled before the index is formed.
    if (preference == AppLanguagePreference::system)
        return systemLanguageLabel(texts, AppLocale::system());
    // The table leaves out `system`, so its positions are one lower than the enum values: value 1
    // reads entry 0, Arabic, and value 32 reads entry 31, traditional Chinese. The table must
    // follow the enum's order, or languages get each other's names; at() throws std::out_of_range
    // for a value beyond the table.
    return (texts.*kPreferenceLabels.at(std::size_t(preference) - 1))();
}

// Takes the locale as a parameter, so the label can also be worked out for a locale other than the
// machine's.
QString PreferenceLabels::systemLanguageLabel(const AppLocalizations& texts, const AppLocale& systemLocale)
{
    // Both searches below compare with this canonical code, so the codes in the name table must be
    // canonical too.
    const QString code = AppLocale::canonicalLanguageCode(systemLocale.languageCode());
    // The upper-case code stands in when the table has no name for the language: "sw" is shown as
    // "SW".
    QString name = code.toUpper();
    for (const auto& [candidate, text] : kLanguageNames) {
        // Only the language code is looked up, so "zh" is named plain Chinese whatever the script
        // or region.
        if (code == QLatin1String(candidate))
            name = (texts.*text)();
    }
    for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
        // A match on the language alone is enough; a difference in region or script does not count
        // as unsupported.
        if (supported.languageCode() == code)
            return texts.systemLanguageWithLanguage(name);
    }
    // No supported locale has this language, so the label names both the detected language and
    // English: for "sw" it is given "SW" and the catalogue's word for English.
    return texts.systemLanguageWithFallback(name, texts.english());
}

} // namespace mervanta
