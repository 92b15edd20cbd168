// The secure keyboard's settings page over the real preferences and the
// local core library's settings store: the rows' texts, the default-language
// choice, the available languages and the events logged.

#include "api/app/app.h"
#include "api/messaging/messaging_calls.h"
#include "api/settings/settings_storage_calls.h"
#include "app/core/core_service.h"
#include "app/core/json_writer.h"
#include "app/core/preferences.h"
#include "app/input/states/secure_keyboard_controller.h"
#include "app/input/states/secure_keyboard_settings_state.h"
#include "app/l10n/localization_scope.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/session_settings.h"
#include "tests/support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::sessionStore;
using mervanta::test::storedSetting;

namespace {

// Reads a setting back from the store rather than from the preferences in memory. A value that
// holds no string list gives an empty list, so the comparison fails instead of the access.
QStringList storedList(const char* name)
{
    const SettingValue value = storedSetting(name);
    const auto* list = std::get_if<SettingValue::StringList>(&value.value);
    return list ? list->value : QStringList();
}

// Finds an entry by its language code. A code that is not offered gives an empty map, which lets a
// test check for absence; reading a flag from that map gives false.
QVariantMap choice(const QVariantList& choices, const QString& code)
{
    for (const QVariant& entry : choices) {
        if (entry.toMap().value("code").toString() == code)
            return entry.toMap();
    }
    return {};
}

} // namespace

// The tests share one signed-in account and the application's preferences, so init() has to bring
// the language settings back to a known state before each of them. Pages are made by page() as
// locals of a test and report their events into m_events.
class SecureKeyboardSettingsTest : public QObject {
    Q_OBJECT

    LocalAccounts m_accounts;
    QTemporaryDir m_languageFolder;
    // Pages get this as a raw pointer, so it must outlive them; it is made once in initTestCase()
    // and kept for the whole run.
    std::unique_ptr<LocalizationScope> m_english;
    QStringList m_events;

    Preferences& theme() { return CoreService::instance().preferences(); }

    // Waits until the stores the page started without waiting are done.
    void settle()
    {
        // Handling the events of finished work may start more work in the core, so one round is
        // not enough: the second waits for what the first set off.
        LocalCore::waitIdle();
        QCoreApplication::processEvents();
        LocalCore::waitIdle();
        QCoreApplication::processEvents();
    }

    // Makes a page with English texts whose logger turns an event into one line,
    // "event|screen|details as JSON", so that a test can compare a whole log as a list of strings.
    // The logger captures this test object, not the page.
    std::unique_ptr<SecureKeyboardSettingsState> page()
    {
        auto state = std::make_unique<SecureKeyboardSettingsState>();
        state->setL10n(m_english.get());
        state->setLogger([this](const QString& event, const QString& screen, const OrderedJsonMap& details) {
            m_events << event + QLatin1Char('|') + screen + QLatin1Char('|') + JsonWriter::write(details);
        });
        return state;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        QVERIFY(m_languageFolder.isValid());
        m_accounts.start();
        // QtTest runs initTestCase() once before the first init(), so the account is signed up and
        // open by the time init() loads the preferences from the session's store.
        App::open(LocalAccounts::signUp(QStringLiteral("keys"), QStringLiteral("Keys-Pass")));
        m_english = std::make_unique<LocalizationScope>(AppLocale(QStringLiteral("en")));
    }

    void init()
    {
        theme().setLanguageFileFolder(m_languageFolder.path());
        // Loading comes before the two resets. The other way round, the load could bring back what
        // the previous test had stored; this way the resets have the last word. Each step is
        // awaited, so none is still running when the test starts.
        awaitTask(theme().loadThemeFromSecureStorage(sessionStore()));
        awaitTask(theme().setSecureKeyboardSelectedLanguage(std::nullopt, QStringLiteral("en")));
        awaitTask(theme().setSecureKeyboardAllowedLanguages({}));
        m_events.clear();
    }

    void defaultLanguageRowFollowsTheChoice()
    {
        const auto state = page();
        // With no language chosen, the row says that the keyboard follows the application and
        // names that language in brackets.
        QCOMPARE(state->defaultLanguageText(), QStringLiteral("App Language (English)"));
        QCOMPARE(state->availableLanguagesText(), QStringLiteral("English"));
        const QVariantList choices = state->languageChoices();
        QCOMPARE(choices.first().toMap().value("label").toString(), QStringLiteral("App Language (English)"));
        QVERIFY(choices.first().toMap().value("on").toBool());
        // Vietnamese has a layout but names no interface language.
        QCOMPARE(choices.size(), 1 + 28);
        QVERIFY(choice(choices, "vi").isEmpty());

        QSignalSpy changed(state.get(), &SecureKeyboardSettingsState::changed);
        state->chooseLanguage(QStringLiteral("de"));
        settle();
        // Only a lower bound: choosing a language also changes the list of available ones, so the
        // signal may come more than once.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(state->defaultLanguageText(), QStringLiteral("German"));
        // The former default stays available.
        QCOMPARE(theme().secureKeyboardAllowedLanguages(), QStringList{"en"});
        // The text joins the allowed list with the default: "en" is stored as allowed, and "de"
        // appears because it is the default.
        QCOMPARE(state->availableLanguagesText(), QStringLiteral("English, German"));
        // The argument is the application's language. A chosen language wins over it; after the
        // choice is cleared below, the same call gives back "en".
        QCOMPARE(SecureKeyboardController::languageFor(QStringLiteral("en")), QStringLiteral("de"));
        QCOMPARE(storedList("settings.ui.secure_keyboard_allowed_languages"), QStringList{"en"});
        QVERIFY(choice(state->languageChoices(), "de").value("on").toBool());
        // The first entry names the application's language also now.
        QCOMPARE(state->languageChoices().first().toMap().value("label").toString(),
                 QStringLiteral("App Language (English)"));

        // The first entry clears the choice: the keyboard follows the
        // application's language again.
        state->chooseLanguage(QString());
        settle();
        QVERIFY(!theme().secureKeyboardSelectedLanguage());
        QCOMPARE(SecureKeyboardController::languageFor(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(state->defaultLanguageText(), QStringLiteral("App Language (English)"));
        // The empty code passed for the first entry is logged as null, not as an empty string.
        QCOMPARE(m_events,
                 (QStringList{
                     "secure_keyboard_language_selected|secure_keyboard_language_selection|{\"language\":\"de\"}",
                     "secure_keyboard_language_selected|secure_keyboard_language_selection|{\"language\":null}"}));
    }

    void availableLanguagesKeepTheDefault()
    {
        const auto state = page();
        // The allowed list is empty here, so the tick comes from English being the default. The
        // lock marks that it can't be taken away.
        QVariantMap english = choice(state->availableChoices(), "en");
        QVERIFY(english.value("ticked").toBool());
        QVERIFY(english.value("locked").toBool());
        // Has no effect on a locked entry and logs nothing, as the event count at the end of the
        // test shows.
        state->toggleLanguage(QStringLiteral("en"), false);
        state->toggleLanguage(QStringLiteral("fr"), true);
        state->toggleLanguage(QStringLiteral("es"), true);
        settle();
        // The list is kept in the order the languages were ticked, in memory and in the store, and
        // leaves out the default; only the text for the row is sorted.
        QCOMPARE(theme().secureKeyboardAllowedLanguages(), (QStringList{"fr", "es"}));
        QCOMPARE(storedList("settings.ui.secure_keyboard_allowed_languages"), (QStringList{"fr", "es"}));
        QVERIFY(choice(state->availableChoices(), "en").value("ticked").toBool());
        QVERIFY(choice(state->availableChoices(), "fr").value("ticked").toBool());
        QVERIFY(!choice(state->availableChoices(), "de").value("ticked").toBool());
        // Sorted by name, the default among them.
        QCOMPARE(state->availableLanguagesText(), QStringLiteral("English, French, Spanish"));
        state->toggleLanguage(QStringLiteral("fr"), false);
        settle();
        QCOMPARE(theme().secureKeyboardAllowedLanguages(), QStringList{"es"});
        // Two languages ticked and one unticked. The attempt on the locked default is not among
        // them.
        QCOMPARE(m_events.size(), 3);
        QCOMPARE(m_events.first(), QStringLiteral("secure_keyboard_available_language_toggled|"
                                                  "secure_keyboard_available_languages|"
                                                  "{\"language\":\"fr\",\"selected\":true}"));
    }

    void switchAndDialogsAreStoredAndLogged()
    {
        const auto state = page();
        // The result follows the switch: true after turning on, and false after turning off below.
        QVERIFY(state->setEnabled(true));
        settle();
        QVERIFY(theme().secureKeyboard());
        const SettingValue value = storedSetting("settings.ui.secure_keyboard");
        const auto* flag = std::get_if<SettingValue::Boolean>(&value.value);
        // The pointer is tested first, so a value of another type fails the check rather than
        // being read through null.
        QVERIFY(flag && flag->value);
        QVERIFY(!state->setEnabled(false));
        settle();
        state->defaultLanguageOpened();
        state->availableLanguagesOpened();
        // Only the two opened dialogs are logged; turning the switch on and off adds no event.
        // Dialog events carry no details, hence the empty JSON object.
        QCOMPARE(m_events, (QStringList{"secure_keyboard_language_dialog_opened|secure_keyboard|{}",
                                        "secure_keyboard_available_languages_dialog_opened|secure_keyboard|{}"}));
    }
};

MERVANTA_TEST_MAIN(SecureKeyboardSettingsTest)
#include "tst_secure_keyboard_settings.moc"
