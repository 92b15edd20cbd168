// The preferences, automatic download, notifications, backup and update
// pages' states over the real preferences and the local core library's
// settings store: what the rows show for stored values, what a change
// stores and logs, the launch-at-login entry rewritten on confirming, the
// update page's results and its failure sheet when the updater cannot
// start, and last the settings page's sign-out with clearing of data.

#include "api/settings/settings_storage_calls.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/platform/fake_updater_launcher.h"
#include "app/platform/fake_version_document_fetcher.h"
#include "app/platform/launch_at_login_wrapper.h"
#include "app/platform/theme_integrations.h"
#include "app/platform/unavailable_updater_launcher.h"
#include "app/platform/updater_run_entry.h"
#include "app/routing/app_router.h"
#include "app/settings/states/auto_media_download_state.h"
#include "app/settings/states/preferences_state.h"
#include "app/settings/states/settings_page_state.h"
#include "app/settings/states/small_settings_pages_state.h"
#include "app/settings/states/update_page_state.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/session_settings.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalAccounts;
using mervanta::test::sessionStore;
using mervanta::test::putStoredSetting;
using mervanta::test::storedSetting;

namespace preference_pages_test {

// Reads the settings store and not a Preferences object, so it shows what was really written. A
// value of another type gives an empty string, just as a stored empty text does.
QString storedTextOf(const char* name)
{
    const SettingValue value = storedSetting(name);
    const auto* text = std::get_if<SettingValue::String>(&value.value);
    return text ? text->value : QString();
}

// The preferences as a start of the program reads them.
std::unique_ptr<Preferences> loadedPreferences(const QString& languageFolder)
{
    // awaitTask() returns only when loading is done, so the caller gets an object that already
    // holds the stored values. Each call builds a new one, which is how a test sees what reached
    // the store and not what an earlier object remembers.
    auto preferences = std::make_unique<Preferences>();
    preferences->setLanguageFileFolder(languageFolder);
    awaitTask(preferences->loadThemeFromSecureStorage(sessionStore()));
    return preferences;
}

// The core log lines of the UI targets since `from`.
QStringList uiLines(const LocalAccounts& accounts, const QString& profile, qsizetype& from)
{
    const QStringList all = accounts.coreLogLines(profile);
    QStringList lines;
    for (const QString& line : all.mid(from)) {
        // The space before "UI." ties the match to the start of a word. section() then drops the
        // first two space-separated fields, so that a returned line begins with its target, as in
        // "UI.settings: ...".
        if (line.contains(QLatin1String(" UI.")))
            lines << line.section(QLatin1Char(' '), 2);
    }
    // Moved on even when no line matched, so the same lines are never looked at twice.
    from = all.size();
    return lines;
}

} // namespace preference_pages_test

using namespace preference_pages_test;

// All tests share one signed-in profile and its store, so what one writes is still there for the
// next. A test that needs a certain value stores it first; spell checking and message
// notifications are instead expected to be on when their tests begin.
class TestPreferencePages : public QObject {
    Q_OBJECT

    LocalAccounts m_accounts;
    // Serves several purposes: it holds the configuration folder, the language files' folder and
    // the program path used for the launch-at-login entry.
    QTemporaryDir m_folder;
    // The position in the core log up to which logged() has read.
    qsizetype m_logMark = 0;

    // Reading uses the lines up: a second call returns only newer ones. Tests therefore call it
    // without using the result just before the step they examine, and a test with two expectations
    // about the same stretch has to keep the list.
    QStringList logged() { return uiLines(m_accounts, QStringLiteral("prefs"), m_logMark); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        QVERIFY(m_folder.isValid());
        // Set before anything starts, so that the autostart entry is written below the temporary
        // folder and not into the configuration of the user running the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("config"))));
        m_accounts.start();
        m_accounts.useProfile(QStringLiteral("prefs"));
        App::open(LocalAccounts::signUp(QStringLiteral("prefs"), QStringLiteral("Prefs-Pass")));
        // Drops what starting and signing up logged, so the first test begins with nothing
        // pending.
        logged();
    }

    void textSizeRowAndDialog_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("selected");
        QTest::newRow("small") << "0.8" << "Small" << 0;
        QTest::newRow("medium") << "1.0" << "Medium" << 1;
        QTest::newRow("large") << "1.2" << "Large" << 2;
        // A stored size that is none of the three choices is shown as its own text, and the dialog
        // has no row selected.
        QTest::newRow("another size") << "1.1" << "1.1" << -1;
    }
    void textSizeRowAndDialog()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(int, selected);
        putStoredSetting("settings.ui.text_size", SettingValue::string(stored));
        const auto preferences = loadedPreferences(m_folder.path());
        PreferencesState page(*preferences);
        FontSizeDialogState dialog(*preferences);
        QCOMPARE(page.fontSizeLabel(), label);
        QCOMPARE(dialog.selectedIndex(), selected);

        // Another size than the one held.
        const int other = selected == 0 ? 2 : 0;
        QSignalSpy selectedChanged(&dialog, &FontSizeDialogState::selectedIndexChanged);
        dialog.choose(other);
        QCOMPARE(dialog.selectedIndex(), other);
        QCOMPARE(selectedChanged.count(), 1);
        // The dialog changes at once, but the write to the store finishes later and has to be
        // waited for.
        QTRY_COMPARE(storedTextOf("settings.ui.text_size"), other == 0 ? QStringLiteral("0.8") : QStringLiteral("1.2"));
    }

    void switchesStoreAndTheAutoCorrectRowFollowsSpellChecking()
    {
        const auto preferences = loadedPreferences(m_folder.path());
        PreferencesState page(*preferences);
        QSignalSpy changed(&page, &PreferencesState::changed);

        QVERIFY(page.spellCheck());
        page.setSpellCheck(false);
        // At once: the auto-correct row's binding reads this.
        QVERIFY(!page.spellCheck());
        // One signal serves all switches of the page, so an exact count would tie the test to how
        // often the others report.
        QVERIFY(changed.count() >= 1);
        page.setMinimizeToTray(true);
        page.setCrashReporting(true);
        QTRY_VERIFY(page.minimizeToTray());
        logged();

        // Each switch is written on its own; a fresh load sees each once its write has landed.
        QTRY_VERIFY(!loadedPreferences(m_folder.path())->getSpellCheck());
        // QTRY_VERIFY evaluates the whole expression again on each try, so every try loads a new
        // Preferences from the store.
        QTRY_VERIFY(loadedPreferences(m_folder.path())->minimizeToTray());
        QTRY_VERIFY(loadedPreferences(m_folder.path())->crashReporting());
        page.setSpellCheck(true);
        QVERIFY(page.spellCheck());
    }

    void launchAtStartupConfirmedUntouched()
    {
        putStoredSetting("settings.desktop.run_at_startup", SettingValue::string(QStringLiteral("system_tray")));
        const auto preferences = loadedPreferences(m_folder.path());
        // Connects the preferences with the platform, so that confirming reaches the
        // launch-at-login entry and not only the store.
        preferences->setIntegrations(platformThemeIntegrations(*preferences));
        // The space in "My Apps" is deliberate: the entry's Exec line has to quote the program
        // path, which is checked below.
        const QString program = m_folder.filePath(QStringLiteral("My Apps/Mervanta"));
        LaunchAtLoginWrapper::instance().setup(program);
        const QString entry = m_folder.filePath(QStringLiteral("config/autostart/Mervanta.desktop"));
        // Removed first, so that finding the entry later proves that confirm() wrote it.
        QFile::remove(entry);

        LaunchAtStartupDialogState dialog(*preferences);
        // The dialog does not read the stored option by itself; until load() is called nothing is
        // selected.
        QCOMPARE(dialog.selected(), -1);
        dialog.load();
        QCOMPARE(dialog.selected(), int(LaunchAtStartupOption::systemTray));
        logged();
        // The selection is still the stored one. Confirming must write the entry even so, which
        // repairs an entry that has gone missing.
        dialog.confirm();
        QTRY_VERIFY(QFile::exists(entry));
        QCOMPARE(storedTextOf("settings.desktop.run_at_startup"), QStringLiteral("system_tray"));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("Exec=\"%1\" startup\n").arg(program)), qPrintable(text));
        QVERIFY(logged().contains(QStringLiteral("UI.settings: launch_at_startup_confirmed|launch_at_startup|{}")));

        // A pick that is not confirmed stores nothing.
        LaunchAtStartupDialogState second(*preferences);
        second.load();
        // Selecting logs the pick at once, but the preferences keep the old option until confirm()
        // is called.
        second.select(int(LaunchAtStartupOption::disabled));
        QCOMPARE(preferences->getLaunchAtStartup(), LaunchAtStartupOption::systemTray);
        QVERIFY(logged().contains(QStringLiteral(
            "UI.settings: launch_at_startup_option_selected|launch_at_startup|{\"option\":\"disabled\"}")));
    }

    void automaticDownloadRows()
    {
        putStoredSetting("settings.attachments.auto_download.images", SettingValue::string(QStringLiteral("wifi")));
        const auto preferences = loadedPreferences(m_folder.path());
        AutoMediaDownloadState page(*preferences);
        // Row 1 is the one for images, and its value 1 stands for the stored "wifi". Below, value
        // 0 is stored as "always".
        QCOMPARE(page.valueOf(1), 1);
        QCOMPARE(page.rows().at(1).toMap().value(QStringLiteral("mediaType")).toString(), QStringLiteral("images"));
        logged();
        QSignalSpy rows(&page, &AutoMediaDownloadState::rowsChanged);
        page.change(1, 0);
        // Once the signal has come, the store and the log are read without another wait, so
        // rowsChanged must not be emitted before the write is done.
        QTRY_COMPARE(rows.count(), 1);
        QCOMPARE(page.valueOf(1), 0);
        QCOMPARE(storedTextOf("settings.attachments.auto_download.images"), QStringLiteral("always"));
        QVERIFY(logged().contains(QStringLiteral("UI.settings: auto_download_changed|auto_media_download|"
                                                 "{\"media_type\":\"images\",\"setting\":\"always\"}")));
    }

    void messageNotificationsSurviveReopeningAndANewLoad()
    {
        auto preferences = loadedPreferences(m_folder.path());
        {
            NotificationsState page(*preferences);
            QVERIFY(page.messageNotifications());
            QSignalSpy changed(&page, &NotificationsState::messageNotificationsChanged);
            // The page is closed only after the signal has arrived. The next page on the same
            // preferences must then start with the new value, and so must one on a fresh load.
            page.setMessageNotifications(false);
            QTRY_COMPARE(changed.count(), 1);
        }
        NotificationsState reopened(*preferences);
        QVERIFY(!reopened.messageNotifications());
        // A new sign-in loads the preferences again.
        preferences = loadedPreferences(m_folder.path());
        NotificationsState afterSignIn(*preferences);
        QVERIFY(!afterSignIn.messageNotifications());
    }

    void backupEntriesOnlyLog()
    {
        const auto preferences = loadedPreferences(m_folder.path());
        logged();
        BackupState page;
        page.importTapped();
        // The whole list is compared, so a second UI line would fail the test. As logged() uses
        // lines up, the next comparison sees only the export.
        QCOMPARE(logged(), QStringList{QStringLiteral("UI.settings: import_backup_tapped|backup|{}")});
        page.exportTapped();
        QCOMPARE(logged(), QStringList{QStringLiteral("UI.settings: export_backup_tapped|backup|{}")});
    }

    void updatePageResults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("result");
        // The installed version is given as 5.0.0 below, so 9.0.0 is newer and 5.0.0 is the same.
        // An answer of 404 is an error and not "up to date".
        QTest::newRow("newer") << 200 << QByteArray("Version=9.0.0\n") << int(UpdateCheckResult::updateAvailable);
        QTest::newRow("same") << 200 << QByteArray("Version=5.0.0\n") << int(UpdateCheckResult::upToDate);
        QTest::newRow("no document") << 404 << QByteArray() << int(UpdateCheckResult::error);
    }
    void updatePageResults()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, document);
        QFETCH(int, result);
        QTemporaryDir program;
        QFile ini(program.filePath(QStringLiteral("updater.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("URL=https://updates.example/version.ini\n");
        // Closed so that the address is on disk before the service looks for it in the program
        // folder.
        ini.close();
        auto fetcher = std::make_shared<FakeVersionDocumentFetcher>();
        fetcher->answer(status, document);
        auto launcher = std::make_shared<FakeUpdaterLauncher>();
        const auto preferences = loadedPreferences(m_folder.path());
        // The test keeps its own pointer to the launcher, so that it can count the starts after
        // the service has used it.
        auto updater = std::make_shared<UpdateService>(UpdateService::Environment{
            program.path(), QStringLiteral("5.0.0"), [] { return true; }, fetcher, launcher,
            std::make_shared<UpdaterRunEntry>(RegistryStore::platformDefault()), false});
        UpdatePageState page(*preferences, updater, QStringLiteral("5.0.0"));
        QStringList sheets;
        page.setFailureSheet([&sheets](const QString& text) { sheets << text; });
        // The page counts as checking from the start, before check() is called, so no result is
        // shown that has not been fetched.
        QVERIFY(page.checking());
        page.check();
        QTRY_VERIFY(!page.checking());
        QCOMPARE(page.result(), result);
        // Runs for all three results: starting the updater does not depend on what the check
        // found.
        page.startUpdater();
        QCOMPARE(launcher->started().size(), 1);
        QVERIFY(sheets.isEmpty());
    }

    void updaterThatCannotStartShowsTheFailureSheet()
    {
        const auto preferences = loadedPreferences(m_folder.path());
        auto updater = std::make_shared<UpdateService>(UpdateService::Environment{
            m_folder.path(), QStringLiteral("5.0.0"), [] { return true; },
            std::make_shared<FakeVersionDocumentFetcher>(), std::make_shared<UnavailableUpdaterLauncher>(),
            std::make_shared<UpdaterRunEntry>(RegistryStore::platformDefault()), false});
        UpdatePageState page(*preferences, updater, QStringLiteral("5.0.0"));
        QStringList sheets;
        page.setFailureSheet([&sheets](const QString& text) { sheets << text; });
        // Without updater.ini the check answers error.
        page.check();
        QTRY_VERIFY(!page.checking());
        QCOMPARE(page.result(), int(UpdateCheckResult::error));
        logged();
        // Both ways of starting fail in the same way, and each shows a sheet of its own, which is
        // why the text is expected twice. The sheets are there as soon as the calls return.
        page.downloadUpdate();
        page.startUpdater();
        QCOMPARE(sheets, (QStringList{QStringLiteral("An error occurred: not available"),
                                      QStringLiteral("An error occurred: not available")}));
        QVERIFY(logged().contains(QStringLiteral("UI.settings: download_update_tapped|update_page|{}")));
    }

    void automaticCheckingOffKeepsTheStartUpValue()
    {
        const auto preferences = loadedPreferences(m_folder.path());
        auto updater = std::make_shared<UpdateService>(UpdateService::Environment{
            m_folder.path(), QStringLiteral("5.0.0"), [] { return true; },
            std::make_shared<FakeVersionDocumentFetcher>(), std::make_shared<FakeUpdaterLauncher>(),
            std::make_shared<UpdaterRunEntry>(RegistryStore::platformDefault()), false});
        UpdatePageState page(*preferences, updater, QStringLiteral("5.0.0"));
        // Read from the page and not assumed, since the test is only about this value staying the
        // same while autoCheck() goes off and on again.
        const bool onBoot = page.autoCheckOnBoot();
        QSignalSpy autoCheck(&page, &UpdatePageState::autoCheckChanged);
        page.setAutoCheck(false);
        QTRY_VERIFY(!page.autoCheck());
        QCOMPARE(page.autoCheckOnBoot(), onBoot);
        page.setAutoCheck(true);
        QTRY_VERIFY(page.autoCheck());
        QCOMPARE(page.autoCheckOnBoot(), onBoot);
    }

    // Last: it ends the account. The settings page's sign-out with clearing
    // over the real session services and the local core library.
    void signOutClearingDataEndsTheAccount()
    {
        CoreService& core = CoreService::instance();
        // The service is reset and initialised again, so that it picks up the signed-in account by
        // itself; the next check makes sure that there is a session to end.
        core.resetForTest();
        awaitTask(core.init());
        QVERIFY(core.session() != nullptr);
        AppRouter router;
        // Starting at another location makes the arrival at "/sign-in" below a real change.
        router.go(QStringLiteral("/settings"));
        SettingsPageState page;
        page.setRouter(&router);
        logged();

        page.signOut(true);
        // busy() is true as soon as signOut() returns, while the work itself still goes on.
        QVERIFY(page.busy());
        // Signing out and clearing data run for real here and may need longer than the default
        // wait of five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/sign-in"), 15000);
        QVERIFY(!page.busy());
        // These states are read once, without waiting, so the page may change the location only
        // when the session and its services are gone.
        QVERIFY(core.session() == nullptr);
        QVERIFY(!core.servicesReady());
        QCOMPARE(App::state(), AppState::preSignin);
        QVERIFY(!App::messaging().has_value());
        // The log has to survive the clearing, because its closing line is the evidence that the
        // data was cleared.
        QFile log(m_accounts.profileDir(QStringLiteral("prefs")) + QStringLiteral("/logs/core.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("signed out, data cleared"));
    }
};

MERVANTA_TEST_MAIN(TestPreferencePages)
#include "tst_preference_pages.moc"
