/*
 * Supplies the theme and language dialogs with their choices and writes a valid choice to the
 * shared Preferences. The selected values are not stored here: getters read them from Preferences,
 * whose change signals are passed on, so a change made elsewhere shows too. Labels are looked up
 * in the catalogue at each call. A separate process-wide counter tells pages to scroll to the top.
 */
#include "app/settings/states/settings_choices_state.h"

#include "app/core/core_service.h"
#include "app/core/preference_labels.h"
#include "app/core/theme_mode.h"
#include "app/settings/states/settings_event_log.h"
#include "app/widgets/onboarding_catalogue.h"

#include "app_localizations.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>

namespace mervanta {

QList<LanguageChoice> languageChoices(const AppLocalizations& texts)
{
    QList<LanguageChoice> languages;
    // Relies on the languages being consecutive enum values from arabic to chineseTraditional; one
    // added outside that range would not be listed.
    for (int index = int(AppLanguagePreference::arabic); index <= int(AppLanguagePreference::chineseTraditional);
         ++index) {
        const auto preference = AppLanguagePreference(index);
        languages.append({preference, PreferenceLabels::of(texts, preference)});
    }
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(languages.begin(), languages.end(),
                     [](const LanguageChoice& a, const LanguageChoice& b) { return a.label < b.label; });
    // Added after the sort, so the system choice stays first whatever its label is.
    languages.prepend({AppLanguagePreference::system, PreferenceLabels::of(texts, AppLanguagePreference::system)});
    return languages;
}

SettingsChoicesState::SettingsChoicesState(QObject* parent)
    : SettingsChoicesState(CoreService::instance().preferences(), parent)
{
}

SettingsChoicesState::SettingsChoicesState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
    connect(&preferences, &Preferences::themeModeChanged, this, &SettingsChoicesState::themeModeChanged);
    connect(&preferences, &Preferences::languageChanged, this, &SettingsChoicesState::languageChanged);
}

int SettingsChoicesState::themeMode() const
{
    // The QPointer turns null when the preferences are destroyed; the page then reads as following
    // the system.
    return m_preferences ? int(m_preferences->themeMode()) : int(ThemeMode::system);
}

int SettingsChoicesState::language() const
{
    return m_preferences ? int(m_preferences->language()) : int(AppLanguagePreference::system);
}

QVariantList SettingsChoicesState::themeChoices() const
{
    QVariantList choices;
    for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        choices.append(QVariantMap{{QStringLiteral("value"), int(mode)},
                                   {QStringLiteral("label"), ThemeModeExtension::name(mode).toUpper()}});
    }
    return choices;
}

QVariantList SettingsChoicesState::languageChoiceList() const
{
    QVariantList choices;
    for (const LanguageChoice& choice : languageChoices(*onboardingCatalogue(this))) {
        choices.append(QVariantMap{{QStringLiteral("value"), int(choice.preference)},
                                   {QStringLiteral("label"), choice.label}});
    }
    return choices;
}

QString SettingsChoicesState::themeLabel() const
{
    return PreferenceLabels::of(*onboardingCatalogue(this), ThemeMode(themeMode()));
}

QString SettingsChoicesState::languageLabel() const
{
    return PreferenceLabels::of(*onboardingCatalogue(this), AppLanguagePreference(language()));
}

void SettingsChoicesState::chooseTheme(int mode)
{
    // The mode comes from QML as a plain int. The check depends on system being the lowest and
    // dark the highest value, so -1 is dropped before the cast and is not logged.
    if (!m_preferences || mode < int(ThemeMode::system) || mode > int(ThemeMode::dark))
        return;
    const auto chosen = ThemeMode(mode);
    logSettingsEvent(QStringLiteral("theme_selected"), LogCategory::settings, QStringLiteral("theme_selection"),
                     {{QStringLiteral("theme"), ThemeModeExtension::name(chosen)}});
    m_preferences->setThemeMode(chosen);
}

void SettingsChoicesState::chooseLanguage(int language)
{
    // The same range check as for themes, with system lowest and chineseTraditional highest.
    if (!m_preferences || language < int(AppLanguagePreference::system)
        || language > int(AppLanguagePreference::chineseTraditional))
        return;
    const auto chosen = AppLanguagePreference(language);
    logSettingsEvent(QStringLiteral("language_selected"), LogCategory::settings, QStringLiteral("language_selection"),
                     {{QStringLiteral("language"), AppLanguagePreferenceExtension::fileCode(chosen)}});
    m_preferences->setLanguage(chosen);
}

SettingsScrollReset& SettingsScrollReset::instance()
{
    // Created on first use and not deleted, so it stays valid for callers during shutdown.
    static SettingsScrollReset* reset = new SettingsScrollReset;
    return *reset;
}

SettingsScrollReset* SettingsScrollReset::create(QQmlEngine*, QJSEngine*)
{
    SettingsScrollReset* reset = &instance();
    // The QML engine gets the same object that C++ uses. Without C++ ownership the engine could
    // delete it while instance() still hands it out.
    QJSEngine::setObjectOwnership(reset, QJSEngine::CppOwnership);
    return reset;
}

void SettingsScrollReset::scrollToTop()
{
    // Counting up gives a new value on each call, so repeated requests are also seen as changes,
    // which a flag left at true would not achieve.
    ++m_count;
    emit countChanged();
}

} // namespace mervanta

#include "moc_settings_choices_state.cpp"
