/*
 * Backs the keyboard settings page: the getters compute the switch, the row texts and the dialog
 * lists afresh from the preferences, the controller and the localization scope, and the invokable
 * methods log and store the user's choices. Saves are started as detached tasks, without waiting
 * for them to finish. One signal, changed, notifies for all the properties, so a change from the
 * page, the controller or the scope makes QML read them again. Texts and lists stay empty until a
 * scope is set, because the names come from its catalogue.
 */
#include "app/input/states/secure_keyboard_settings_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/preferences.h"
#include "app/input/engine/secure_keyboard_layout.h"
#include "app/input/states/secure_keyboard_controller.h"
#include "app/input/states/secure_keyboard_languages.h"
#include "app/l10n/localization_scope.h"

#include <exception>

namespace mervanta {

namespace {

// Opening either dialog is logged under this screen; choices made inside the dialogs carry screen
// names of their own.
constexpr const char* kPageScreen = "secure_keyboard";

Preferences& preferences()
{
    return CoreService::instance().preferences();
}

QVariantMap entry(std::initializer_list<std::pair<const char*, QVariant>> fields)
{
    QVariantMap map;
    for (const auto& [key, value] : fields)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

} // namespace

SecureKeyboardSettingsState::SecureKeyboardSettingsState(QObject* parent)
    : QObject(parent)
    , m_log([](const QString& event, const QString& screen, const OrderedJsonMap& details) {
        try {
            LogService::instance().logEvent(event, LogCategory::settings, screen, details);
        } catch (const std::exception&) {
            // The event log is best effort; the setting still changes.
        }
    })
{
    // The preferences push every change of the keyboard languages to the
    // controller, which tells its listeners.
    connect(&SecureKeyboardController::instance(), &SecureKeyboardController::changed, this,
            &SecureKeyboardSettingsState::changed);
}

LocalizationScope* SecureKeyboardSettingsState::l10n() const
{
    return m_scope.get();
}

void SecureKeyboardSettingsState::setL10n(LocalizationScope* scope)
{
    m_scope.follow(scope, this, [this] { emit changed(); });
}

QString SecureKeyboardSettingsState::appLanguage() const
{
    // The "en" fallback gives defaultCode() and chooseLanguage() a language to work with before a
    // scope is set.
    return m_scope ? m_scope->locale().languageCode() : QStringLiteral("en");
}

QString SecureKeyboardSettingsState::defaultCode() const
{
    return SecureKeyboardController::languageFor(appLanguage());
}

bool SecureKeyboardSettingsState::enabled() const
{
    return preferences().secureKeyboard();
}

QString SecureKeyboardSettingsState::defaultLanguageText() const
{
    if (!m_scope)
        return {};
    const auto& l10n = m_scope->catalogue();
    const QString name = SecureKeyboardLanguages::name(defaultCode(), l10n);
    // A language the user picked is shown by its plain name; without a pick, the name goes into
    // the catalogue's text for following the application's language.
    return preferences().secureKeyboardSelectedLanguage() ? name : l10n.secureKeyboardAppLanguage(name);
}

QString SecureKeyboardSettingsState::availableLanguagesText() const
{
    if (!m_scope)
        return {};
    const auto& l10n = m_scope->catalogue();
    QStringList names;
    for (const QString& code : SecureKeyboardController::languagesFor(appLanguage()))
        names.append(SecureKeyboardLanguages::name(code, l10n));
    // The plain QString order compares UTF-16 code units, the same order the dialogs' lists use.
    names.sort();
    return names.join(QStringLiteral(", "));
}

QVariantList SecureKeyboardSettingsState::languageChoices() const
{
    if (!m_scope)
        return {};
    const auto& l10n = m_scope->catalogue();
    const auto& selected = preferences().secureKeyboardSelectedLanguage();
    // Resolved from the application's language alone, not through defaultCode(), so the first
    // entry does not depend on the selected language.
    const QString appName = SecureKeyboardLanguages::name(SecureKeyboardLayout::resolve(appLanguage()), l10n);
    QVariantList choices{entry({{"code", QString()},
                                {"label", l10n.secureKeyboardAppLanguage(appName)},
                                {"on", !selected.has_value()}})};
    // An empty optional equals no code, so without a selection only the first entry is on. With
    // "de" selected, the first entry is off and "de" is on.
    for (const QString& code : SecureKeyboardLanguages::all(l10n)) {
        choices.append(entry({{"code", code},
                              {"label", SecureKeyboardLanguages::name(code, l10n)},
                              {"on", selected == code}}));
    }
    return choices;
}

QVariantList SecureKeyboardSettingsState::availableChoices() const
{
    if (!m_scope)
        return {};
    const auto& l10n = m_scope->catalogue();
    const QString current = defaultCode();
    const QStringList& allowed = preferences().secureKeyboardAllowedLanguages();
    QVariantList choices;
    for (const QString& code : SecureKeyboardLanguages::all(l10n)) {
        // The current default shows as ticked even when the stored list lacks it, and locked
        // matches the refusal in toggleLanguage().
        const bool locked = code == current;
        choices.append(entry({{"code", code},
                              {"label", SecureKeyboardLanguages::name(code, l10n)},
                              {"ticked", locked || allowed.contains(code)},
                              {"locked", locked}}));
    }
    return choices;
}

bool SecureKeyboardSettingsState::setEnabled(bool enabled)
{
    DetachedTask::start(preferences().setSecureKeyboard(enabled));
    emit changed();
    // Answers what the preferences hold now rather than echoing the argument, so the switch shows
    // the stored state.
    return preferences().secureKeyboard();
}

void SecureKeyboardSettingsState::defaultLanguageOpened()
{
    log("secure_keyboard_language_dialog_opened", kPageScreen);
}

void SecureKeyboardSettingsState::availableLanguagesOpened()
{
    log("secure_keyboard_available_languages_dialog_opened", kPageScreen);
}

void SecureKeyboardSettingsState::chooseLanguage(const QString& code)
{
    // The empty code is that of the first entry in languageChoices(); it becomes nullopt, meaning
    // no language of its own.
    const std::optional<QString> language = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    // Following the application's language is logged as an explicit null, so the key is present in
    // either case.
    log("secure_keyboard_language_selected", "secure_keyboard_language_selection",
        {{QStringLiteral("language"), language ? QVariant(*language) : QVariant::fromValue(nullptr)}});
    DetachedTask::start(preferences().setSecureKeyboardSelectedLanguage(language, appLanguage()));
    emit changed();
}

void SecureKeyboardSettingsState::toggleLanguage(const QString& code, bool ticked)
{
    // Returns before logging or saving, so a call for the locked entry leaves no trace.
    if (code == defaultCode())
        return;
    QStringList allowed = preferences().secureKeyboardAllowedLanguages();
    // Removing first keeps a code from being listed twice: with "de", "fr" stored, ticking "de"
    // gives "fr", "de", and unticking it gives "fr".
    allowed.removeAll(code);
    if (ticked)
        allowed.append(code);
    log("secure_keyboard_available_language_toggled", "secure_keyboard_available_languages",
        {{QStringLiteral("language"), code}, {QStringLiteral("selected"), ticked}});
    emit changed();
    DetachedTask::start(preferences().setSecureKeyboardAllowedLanguages(allowed));
}

void SecureKeyboardSettingsState::log(const char* event, const char* screen, const OrderedJsonMap& details)
{
    // Goes through m_log, so a logger given to setLogger() receives every event of this class; it
    // must be callable, as an empty std::function throws here.
    m_log(QString::fromLatin1(event), QString::fromLatin1(screen), details);
}

} // namespace mervanta

#include "moc_secure_keyboard_settings_state.cpp"
