// The preferences against the local core library's settings store: the load
// order (language file included), the kind rules of the storage functions,
// the setters' log events, text replacements, the call-routing lists, the
// keyboard languages and the PIN kept as a hash.

#include "api/app/app.h"
#include "api/errors/state_error.h"
#include "api/errors/type_mismatch_error.h"
#include "api/messaging/messaging_calls.h"
#include "api/settings/settings_storage_calls.h"
#include "app/core/preferences.h"
#include "app/core/secret_hash.h"
#include "app/input/states/secure_keyboard_controller.h"
#include "app/platform/fake_launch_at_login.h"
#include "app/platform/launch_at_login_wrapper.h"
#include "app/platform/theme_integrations.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/session_settings.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <optional>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::sessionStore;
using mervanta::test::putStoredSetting;
using mervanta::test::storedSetting;

namespace {

// The ids under which the store's read and write calls appear in the core's trace; dispatchCount
// and lastReadKey match on them, so the checks see what reached the core and not only what the
// service reports.
constexpr int kReadFunction = fn::SettingsStorage_read.id;
constexpr int kWriteFunction = fn::SettingsStorage_write.id;

// Builds the key straight from its name, without asking a service for it, so it also works for the
// unloaded service in storageErrors.
SettingKey keyNamed(const char* name)
{
    return SettingKey::create(QLatin1String(name));
}

// Reads past the service under test. A check through getRaw therefore shows the form that was
// stored, while getKeyValue would decode it first.
SettingValue getRaw(const char* name)
{
    return storedSetting(name);
}

// Writes the reset marker instead of a value, after which the store answers with its own default.
// getRaw on "settings.ui.theme", for example, gives "light" again and not an empty value.
void resetRaw(const char* name)
{
    putStoredSetting(name, SettingValue::reset());
}

// Counts the calls to one core function since the last LocalCore::reset(), by walking the trace
// for "dispatch_call" events whose first argument is the function's id. The count covers the whole
// core, so a test resets the trace right before the step it measures.
int dispatchCount(int function)
{
    int count = 0;
    for (const auto& event : LocalCore::trace()) {
        const QJsonObject object = event.toObject();
        if (object.value("name").toString() == QLatin1String("dispatch_call")
            && object.value("args").toArray().at(0).toInt() == function)
            ++count;
    }
    return count;
}

// The key number of the latest settings read: after the store handle's
// address come the key's u32.
quint32 lastReadKey()
{
    // Bytes 0 to 7 hold the handle and bytes 8 to 11 the key in little-endian order, so 2a 00 00
    // 00 at offset 8 is key 42. Fewer than 12 bytes means there is no whole key to decode, and the
    // result is 0, which matches no row expected here.
    const QByteArray args = LocalCore::lastArgs(kReadFunction);
    return args.size() < 12 ? 0 : qFromLittleEndian<quint32>(args.constData() + 8);
}

// A value of another kind gives an empty string as well, so an empty result does not prove that
// the store holds an empty text. Compare the SettingValue itself where that difference matters.
QString text(const SettingValue& value)
{
    const auto* string = std::get_if<SettingValue::String>(&value.value);
    return string ? string->value : QString();
}

} // namespace

// QTest carries data columns through QVariant, so types used with addColumn and QFETCH have to be
// known to the meta-type system. The macro must stand outside any namespace, which is why the type
// is written with its full name.
Q_DECLARE_METATYPE(mervanta::SettingValue)

// A setter that stores, called on the service under test.
using StoringSetter = std::function<QCoro::Task<void>(mervanta::Preferences&)>;
Q_DECLARE_METATYPE(StoringSetter)

class TstPreferences : public QObject {
    Q_OBJECT

private:
    // One set of accounts, folders and fake platform serves the whole run. State left in them
    // reaches the next test unless init() clears it.
    LocalAccounts m_accounts;
    QTemporaryDir m_languageFolder;
    QTemporaryDir m_home;
    // Shared with LaunchAtLoginWrapper, which gets the same object in initTestCase. The test keeps
    // its own pointer to read the call counts.
    std::shared_ptr<FakeLaunchAtLogin> m_launch = std::make_shared<FakeLaunchAtLogin>();

    QStringList coreLogLines() const
    {
        // Some setters are called without awaiting their task, so the core has to come to rest
        // before the log is read; otherwise the newest line could still be missing.
        LocalCore::waitIdle();
        return m_accounts.coreLogLines(QStringLiteral("start"));
    }

    // Keeps the order of the log, so last() is the newest change. LocalCore::reset() clears the
    // trace but not this log, so tests compare with a count taken beforehand instead of expecting
    // a fixed number of lines.
    QStringList settingChangedLines() const
    {
        return coreLogLines().filter(QStringLiteral("setting_changed|"));
    }

    // A service with the session's store loaded.
    std::unique_ptr<Preferences> loaded()
    {
        // Integrations, keyboard and language folder are all attached before the load, because the
        // load itself reads the language file and pushes stored values into the keyboard. Attached
        // later, they would miss what this load brings. The caller ends the service with
        // teardown().
        auto theme = std::make_unique<Preferences>();
        theme->setIntegrations(platformThemeIntegrations(*theme));
        SecureKeyboardController::instance().follow(*theme);
        theme->setLanguageFileFolder(m_languageFolder.path());
        awaitTask(theme->loadThemeFromSecureStorage(sessionStore()));
        return theme;
    }

    void writeLanguageFile(const QByteArray& content)
    {
        // A failing QVERIFY here leaves only this helper; the calling test is marked as failed but
        // runs on. The file is flushed and closed when it goes out of scope, so the content is on
        // disk once the helper returns.
        QFile file(m_languageFolder.filePath(QString::fromLatin1(Preferences::languageFileName)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Every key back to its store default.
    void resetStore()
    {
        for (const char* name : Preferences::keyNames())
            resetRaw(name);
        // The language lives in a file and not in the store, so resetting the keys does not touch
        // it. Without this line the "zh_CN" written by setterLogsAndStores would be loaded by the
        // tests after it.
        QFile::remove(m_languageFolder.filePath(QString::fromLatin1(Preferences::languageFileName)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        QVERIFY(m_languageFolder.isValid());
        QVERIFY(m_home.isValid());
        // The store's default export folder lies in the home folder, and the
        // load creates it.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // The fake takes the platform's place before the first service is loaded, so that no test
        // changes the login items of the machine it runs on.
        LaunchAtLoginWrapper::instance().setPlatform(m_launch);
        // Starting the accounts after HOME is set is what puts the default export folder under
        // m_home, where the tests look for "Downloads". The session opened next provides the store
        // that sessionStore() hands to the services.
        m_accounts.start();
        App::open(LocalAccounts::signUp(QStringLiteral("pref"), QStringLiteral("Pref-Pass")));
    }

    // Runs before each test and before each row of a data-driven test, so the rows of
    // storingSetters do not see each other's values. The trace is cleared last, which keeps the
    // writes made by resetStore() out of later counts.
    void init()
    {
        resetStore();
        LocalCore::reset();
    }

    // Every observable that the load changes changes right after the read of
    // its own row, which is the row-th read of the load; the language file
    // is read between rows 42 and 43. The load reads 59 keys and completes.
    void loadReadsTheTableInOrder()
    {
        // Values that differ from the state before the first load, so that
        // every observable announces its change.
        putStoredSetting("settings.spell_checker.enabled", SettingValue::boolean(false));
        // Among the rows checked below, 9, 10 and 33 get no value here. Their signals are required
        // all the same, so they rely on a new service holding something other than the store's
        // default.
        putStoredSetting("settings.spell_checker.auto_capitalize", SettingValue::boolean(false));
        // The list is flat, a word followed by its replacement. The capital in "Teh" shows that
        // the load lower-cases the word: the table read back holds "teh".
        putStoredSetting("settings.spell_checker.text_replacement_entries", SettingValue::stringList({"Teh", "the"}));
        // Stored in the clear on purpose: the load has to turn this text into a hash, which the
        // end of the test checks. The type beside it says six digits although the PIN has four, so
        // the two are seen to be kept separately.
        putStoredSetting("settings.pinlock.value", SettingValue::string(QStringLiteral("1357")));
        putStoredSetting("settings.pinlock.type", SettingValue::string(QStringLiteral("SIX_DIGITS")));
        putStoredSetting("settings.pinlock.kill_code", SettingValue::string(QStringLiteral("9999")));
        // Milliseconds: 300000 / 1000 / 60 = 5, read back as TimeoutOptions::fiveMinutes.
        putStoredSetting("settings.pinlock.timeout", SettingValue::integer(300000));
        putStoredSetting("settings.auto_update.auto_check", SettingValue::boolean(false));
        putStoredSetting("settings.auto_update.auto_check_on_boot", SettingValue::boolean(false));
        putStoredSetting("settings.troubleshooting.crash_reporting", SettingValue::boolean(true));
        putStoredSetting("settings.advanced_settings.srtp_port_min", SettingValue::integer(5000));
        putStoredSetting("settings.advanced_settings.srtp_port_max", SettingValue::integer(6000));
        putStoredSetting("settings.advanced_settings.audio_api", SettingValue::integer(2));
        putStoredSetting("settings.ui.theme", SettingValue::string(QStringLiteral("dark")));
        // The scale is stored as text, not as a number, and is parsed back to 1.25. The mail text
        // size further down is a plain integer.
        putStoredSetting("settings.ui.text_size", SettingValue::string(QStringLiteral("1.25")));
        putStoredSetting("settings.ui.is_messaging_text_box_expanded", SettingValue::boolean(true));
        putStoredSetting("settings.email.default_font", SettingValue::string(QStringLiteral("Serif")));
        putStoredSetting("settings.email.default_text_size", SettingValue::integer(18));
        putStoredSetting("settings.email.bullet_style", SettingValue::string(QStringLiteral("disc")));
        putStoredSetting("settings.email.numbering_style", SettingValue::string(QStringLiteral("number-bracket")));
        putStoredSetting("settings.email.group_emails_by_thread", SettingValue::boolean(false));
        // The spaces and the line ending around "de" must not keep the load from recognising
        // German.
        writeLanguageFile("  de\r\n");
        // The reads are counted from zero from here on, so the number of reads at a signal can be
        // compared directly with the row number.
        LocalCore::reset();

        // Maps each signal to the row that causes it; the number is both the count of reads so far
        // and the key's own number. languageChanged shares 42 with textScaleChanged because the
        // file is read after row 42 without a store read of its own. A row inserted into the load
        // moves the numbers after it.
        const QHash<QByteArray, int> rowOfSignal{
            {"minimizeToTrayChanged", 9},     {"launchAtStartupChanged", 10},
            {"spellCheckChanged", 11},        {"autoCapitalizeChanged", 12},
            {"textReplacementsChanged", 13},  {"pinChanged", 14},
            {"killCodeChanged", 16},          {"autoUpdateAutoCheckChanged", 28},
            {"autoUpdateAutoCheckOnBootChanged", 29}, {"crashReportingChanged", 30},
            {"callTimeoutChanged", 33},       {"srtpPortMinChanged", 34},
            {"srtpPortMaxChanged", 35},       {"audioApiChanged", 36},
            {"themeModeChanged", 41},         {"textScaleChanged", 42},
            {"languageChanged", 42},          {"isMessagingTextBoxExpandedChanged", 43},
            {"emailFontChanged", 47},         {"emailTextSizeChanged", 48},
            {"emailTextBulletStyleChanged", 49}, {"emailNumberingStyleChanged", 50},
            {"emailGroupByThreadChanged", 51},
        };

        // Built by hand instead of through loaded(), because the listeners must be connected
        // between construction and load. The other preparations are the same, except for the
        // keyboard.
        Preferences theme;
        theme.setIntegrations(platformThemeIntegrations(theme));
        theme.setLanguageFileFolder(m_languageFolder.path());
        // What the trace showed at the moment of one signal: how many reads had been made and
        // which key was read last.
        struct Seen {
            QByteArray signal;
            int reads;
            quint32 lastKey;
        };
        QList<Seen> seen;
        // Makes a listener for one signal. It runs inside the emit, so it samples the trace before
        // the load can go on to its next read. Only the pointer to the name is captured, which is
        // enough for the string literals passed here.
        auto record = [&](const char* signal) {
            return [&seen, signal] { seen.append({QByteArray(signal), dispatchCount(kReadFunction), lastReadKey()}); };
        };
        connect(&theme, &Preferences::minimizeToTrayChanged, this, record("minimizeToTrayChanged"));
        connect(&theme, &Preferences::launchAtStartupChanged, this, record("launchAtStartupChanged"));
        connect(&theme, &Preferences::spellCheckChanged, this, record("spellCheckChanged"));
        connect(&theme, &Preferences::autoCapitalizeChanged, this, record("autoCapitalizeChanged"));
        connect(&theme, &Preferences::textReplacementsChanged, this, record("textReplacementsChanged"));
        connect(&theme, &Preferences::pinChanged, this, record("pinChanged"));
        connect(&theme, &Preferences::killCodeChanged, this, record("killCodeChanged"));
        connect(&theme, &Preferences::autoUpdateAutoCheckChanged, this, record("autoUpdateAutoCheckChanged"));
        connect(&theme, &Preferences::autoUpdateAutoCheckOnBootChanged, this,
                record("autoUpdateAutoCheckOnBootChanged"));
        connect(&theme, &Preferences::crashReportingChanged, this, record("crashReportingChanged"));
        connect(&theme, &Preferences::callTimeoutChanged, this, record("callTimeoutChanged"));
        connect(&theme, &Preferences::srtpPortMinChanged, this, record("srtpPortMinChanged"));
        connect(&theme, &Preferences::srtpPortMaxChanged, this, record("srtpPortMaxChanged"));
        connect(&theme, &Preferences::audioApiChanged, this, record("audioApiChanged"));
        connect(&theme, &Preferences::themeModeChanged, this, record("themeModeChanged"));
        connect(&theme, &Preferences::textScaleChanged, this, record("textScaleChanged"));
        connect(&theme, &Preferences::languageChanged, this, record("languageChanged"));
        connect(&theme, &Preferences::isMessagingTextBoxExpandedChanged, this,
                record("isMessagingTextBoxExpandedChanged"));
        connect(&theme, &Preferences::emailFontChanged, this, record("emailFontChanged"));
        connect(&theme, &Preferences::emailTextSizeChanged, this, record("emailTextSizeChanged"));
        connect(&theme, &Preferences::emailTextBulletStyleChanged, this, record("emailTextBulletStyleChanged"));
        connect(&theme, &Preferences::emailNumberingStyleChanged, this, record("emailNumberingStyleChanged"));
        connect(&theme, &Preferences::emailGroupByThreadChanged, this, record("emailGroupByThreadChanged"));

        awaitTask(theme.loadThemeFromSecureStorage(sessionStore()));

        QSet<QByteArray> seenSignals;
        // Both numbers have to match: the count shows when the signal came, and the key shows that
        // this read was the right one. If srtpPortMinChanged came only after row 35, reads would
        // be 35 against an expected 34. A signal repeated after a later read fails in the same
        // way.
        for (const Seen& s : seen) {
            seenSignals.insert(s.signal);
            const int row = rowOfSignal.value(s.signal);
            QVERIFY2(s.reads == row && s.lastKey == quint32(row),
                     qPrintable(QStringLiteral("%1 after read %2 of key %3, expected row %4")
                                    .arg(QLatin1String(s.signal)).arg(s.reads).arg(s.lastKey).arg(row)));
        }
        // The loop only judges signals that arrived. This comparison catches the ones that never
        // came, which would otherwise pass unnoticed.
        QCOMPARE(seenSignals.size(), rowOfSignal.size());
        // Together these two lines show that the load neither stopped early nor read a key twice:
        // 59 reads, the last of them for key 59.
        QCOMPARE(dispatchCount(kReadFunction), 59);
        QCOMPARE(lastReadKey(), 59u);

        // What was read.
        QCOMPARE(theme.language(), AppLanguagePreference::german);
        QCOMPARE(theme.pinLockType(), PinLockType::sixDigits);
        QCOMPARE(theme.lockTimeout(), TimeoutOptions::fiveMinutes);
        QCOMPARE(theme.textScale(), 1.25);
        QCOMPARE(theme.themeMode(), ThemeMode::dark);
        QCOMPARE(theme.textReplacements(), (TextReplacementTable{{QStringLiteral("teh"), QStringLiteral("the")}}));
        QCOMPARE(theme.audioApi(), AudioApi::openSles);
        // Nothing was stored for this key or for several of those below, such as the tray, export
        // folder and download settings, so these lines check the store's defaults as the service
        // decodes them.
        QCOMPARE(theme.getLaunchAtStartup(), LaunchAtStartupOption::disabled);
        QVERIFY(!theme.minimizeToTray());
        QCOMPARE(theme.exportLocation(), std::optional<QString>(m_home.filePath(QStringLiteral("Downloads"))));
        // The folder may appear a little after the load has completed, so its existence is polled
        // and not checked once.
        QVERIFY(test::spinUntil([&] { return QDir(m_home.filePath(QStringLiteral("Downloads"))).exists(); }));
        QCOMPARE(theme.autoDownloadImages(), AutoDownloadSettings::always);
        QCOMPARE(theme.autoDownloadVideos(), AutoDownloadSettings::wifi);
        QCOMPARE(theme.autoDownloadDocuments(), AutoDownloadSettings::never);
        QCOMPARE(theme.getEmailTextBulletStyle(), EmailBulletStyle::disc);
        QCOMPARE(theme.getEmailNumberingStyle(), EmailNumberingStyle::numberBracket);
        QCOMPARE(theme.getEmailFont(), std::optional<QString>(QStringLiteral("Serif")));

        // The PIN and kill code kept in the clear by an older build are
        // hashed, and the hash replaces the text in the store.
        const QString storedPin = text(getRaw("settings.pinlock.value"));
        // The service holds the same string as the store, so it too has let go of the clear text
        // after the load.
        QCOMPARE(storedPin, theme.pin());
        QVERIFY(SecretHash::isHash(storedPin));
        QVERIFY(!storedPin.contains(QStringLiteral("1357")));
        // The length survives the hashing. It is 4, from "1357", and does not follow the type,
        // which says six digits.
        QCOMPARE(theme.pinLength(), 4);
        QVERIFY(awaitTask(theme.verifyPin(QStringLiteral("1357"))));
        QVERIFY(SecretHash::isHash(text(getRaw("settings.pinlock.kill_code"))));
        QVERIFY(awaitTask(theme.verifyKillCode(QStringLiteral("9999"))));

        // The live call-routing lists receive the store's defaults.
        QVERIFY(test::spinUntil([&] { return theme.stunList().has_value() && theme.turnList().has_value(); }));
        // value(0) gives an empty string for an empty list, so a missing entry fails the check
        // instead of reading out of range.
        QVERIFY(theme.stunList()->value(0).startsWith(QStringLiteral("stun:")));
        QVERIFY(theme.turnList()->value(0).startsWith(QStringLiteral("turn:")));
        theme.teardown();
    }

    // A row that cannot be read ends the load with its error; rows before it
    // keep what they read, rows after it keep their earlier values.
    void loadStopsAtABadRow()
    {
        putStoredSetting("settings.ui.theme", SettingValue::string(QStringLiteral("dark")));
        // "large" is not a number, so row 42 fails. The theme in row 41 and the text box in row 43
        // lie on either side of it: the first must take its stored value, the second must keep the
        // value it had before the load.
        putStoredSetting("settings.ui.text_size", SettingValue::string(QStringLiteral("large")));
        putStoredSetting("settings.ui.is_messaging_text_box_expanded", SettingValue::boolean(true));
        Preferences theme;
        theme.setLanguageFileFolder(m_languageFolder.path());
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, awaitTask(theme.loadThemeFromSecureStorage(sessionStore())));
        QCOMPARE(theme.themeMode(), ThemeMode::dark);
        // 1.0 is what a new service starts with; the unreadable row leaves it in place.
        QCOMPARE(theme.textScale(), 1.0);
        QVERIFY(!theme.isMessagingTextBoxExpanded());
        // The call-routing subscriptions were opened before the failure; the
        // caller closes them.
        QVERIFY(test::spinUntil([&] { return theme.stunList().has_value(); }));
        theme.cancelSubscriptions();
        // Written after the subscriptions are closed, so this value must not reach the list. The
        // wait gives an item that was still delivered time to arrive, as there is no event to wait
        // for when nothing should happen.
        putStoredSetting("settings.advanced_settings.call_routing.stun_servers", SettingValue::stringList({"stun:x:1"}));
        QTest::qWait(100);
        QVERIFY(theme.stunList()->value(0) != QStringLiteral("stun:x:1"));
    }

    void storageKinds_data()
    {
        QTest::addColumn<QByteArray>("key");
        // The kind travels as an int, which QVariant knows without registration, and is cast back
        // to SettingKind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<SettingValue>("stored");
        QTest::addColumn<QVariant>("readBack");
        using K = SettingKind;
        // A whole number keeps its decimal: 1.0 is stored as "1.0" and not as "1". The next row
        // shows that a fraction such as 0.8 is written in its short form.
        QTest::newRow("whole double as text")
            << QByteArray("settings.ui.text_size") << int(K::decimal) << QVariant(1.0)
            << SettingValue::string(QStringLiteral("1.0")) << QVariant(1.0);
        QTest::newRow("double")
            << QByteArray("settings.ui.text_size") << int(K::decimal) << QVariant(0.8)
            << SettingValue::string(QStringLiteral("0.8")) << QVariant(0.8);
        QTest::newRow("text") << QByteArray("settings.email.signature") << int(K::string)
                              << QVariant(QStringLiteral("Bye")) << SettingValue::string(QStringLiteral("Bye"))
                              << QVariant(QStringLiteral("Bye"));
        // An invalid QVariant stands for "no value". It is stored as an explicit null, which
        // differs from a reset, and it reads back as an invalid QVariant.
        QTest::newRow("no text is null") << QByteArray("settings.email.signature") << int(K::string) << QVariant()
                                         << SettingValue::null_() << QVariant();
        QTest::newRow("int") << QByteArray("settings.email.folder_list_width") << int(K::integer)
                             << QVariant(qlonglong(240)) << SettingValue::integer(240) << QVariant(qlonglong(240));
        QTest::newRow("no int is null") << QByteArray("settings.email.folder_list_width") << int(K::integer)
                                        << QVariant() << SettingValue::null_() << QVariant();
        QTest::newRow("boolean") << QByteArray("settings.email.show_cc") << int(K::boolean) << QVariant(true)
                                 << SettingValue::boolean(true) << QVariant(true);
        // French comes before German, so sorting on the way in or out would be noticed.
        QTest::newRow("list in order")
            << QByteArray("settings.ui.secure_keyboard_allowed_languages") << int(K::list)
            << QVariant(QStringList{"fr", "de"}) << SettingValue::stringList({"fr", "de"})
            << QVariant(QStringList{"fr", "de"});
    }
    void storageKinds()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(SettingValue, stored);
        QFETCH(QVariant, readBack);
        const auto theme = loaded();
        // The lookup result is used without a check, so each row must name a key that the service
        // knows.
        const SettingKey settingKey = *theme->settingKey(QString::fromLatin1(key));
        awaitTask(theme->saveToSecureStorage(settingKey, value, SettingKind(kind)));
        // The raw value and the value read back are checked separately. An encoding fault that the
        // decoding undid again would pass the second line alone.
        QCOMPARE(getRaw(key.constData()), stored);
        QCOMPARE(awaitTask(theme->getKeyValue(settingKey, SettingKind(kind))), readBack);
        theme->teardown();
    }

    void storageErrors()
    {
        // Never loaded, so it has no store. One read and one write are tried, and both report the
        // missing store with a StateError instead of doing nothing.
        Preferences unloaded;
        // Without a session's store every storage function fails.
        QVERIFY_THROWS_EXCEPTION(StateError,
                                 awaitTask(unloaded.getKeyValue(keyNamed("settings.ui.theme"), SettingKind::string)));
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(unloaded.setMinimizeToTray(true)));

        const auto theme = loaded();
        // A stored value of another kind fails the read.
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, awaitTask(theme->getKeyValue(
                                                        keyNamed("settings.ui.theme"), SettingKind::boolean)));
        // A value the store refuses for the key writes nothing.
        LocalCore::reset();
        // Unlike the failing read above, the refused save completes without an exception, so a
        // caller cannot tell from the task that nothing was stored. The trace shows that no write
        // went out, and the key keeps its default "light".
        awaitTask(theme->saveToSecureStorage(keyNamed("settings.ui.theme"), true, SettingKind::boolean));
        QCOMPARE(dispatchCount(kWriteFunction), 0);
        QCOMPARE(getRaw("settings.ui.theme"), SettingValue::string(QStringLiteral("light")));
        theme->teardown();
    }

    void setterLogsAndStores()
    {
        const auto theme = loaded();
        // The setter is not awaited: the value held changes at once, which the next line checks.
        // settingChangedLines() then waits for the core to go idle, so the store is read only
        // after that. Keep the log check ahead of getRaw.
        theme->setTextScale(1.25);
        QCOMPARE(theme->textScale(), 1.25);
        // Only the end of the line is compared, since what stands before the event is not fixed by
        // this test. Old and new scale appear as the same text that is stored, "1.0" and "1.25".
        QVERIFY(settingChangedLines().last().endsWith(QStringLiteral(
            "setting_changed|unknown|{\"setting\":\"fontSize\",\"oldValue\":\"1.0\",\"newValue\":\"1.25\"}")));
        QCOMPARE(getRaw("settings.ui.text_size"), SettingValue::string(QStringLiteral("1.25")));

        theme->setThemeMode(ThemeMode::dark);
        QVERIFY(settingChangedLines().last().endsWith(
            QStringLiteral("{\"setting\":\"theme\",\"oldValue\":\"light\",\"newValue\":\"dark\"}")));
        QCOMPARE(getRaw("settings.ui.theme"), SettingValue::string(QStringLiteral("dark")));

        // This event carries no "oldValue", unlike those for font size, theme and language.
        awaitTask(theme->setMinimizeToTray(true));
        QVERIFY(settingChangedLines().last().endsWith(
            QStringLiteral("{\"setting\":\"minimizeToTray\",\"newValue\":true}")));
        QCOMPARE(getRaw("settings.desktop.minimize_to_system_tray"), SettingValue::boolean(true));

        // The service speaks of online and the key of offline, so the value is inverted on its way
        // to the store: online false becomes offline_mode true.
        awaitTask(theme->setConnectionOnline(false));
        QCOMPARE(getRaw("settings.connection.offline_mode"), SettingValue::boolean(true));
        QVERIFY(!theme->getConnectionOnline());

        // The option is stored, then launch at login follows it.
        awaitTask(theme->setLaunchAtStartup(LaunchAtStartupOption::systemTray));
        QCOMPARE(getRaw("settings.desktop.run_at_startup"), SettingValue::string(QStringLiteral("system_tray")));
        // These counts are totals of the fake since the run began, as init() does not clear them.
        // A test placed earlier that switches launch at login would change the numbers expected
        // here.
        QCOMPARE(m_launch->enableCalls(), 1);
        awaitTask(theme->setLaunchAtStartup(LaunchAtStartupOption::disabled));
        QCOMPARE(m_launch->disableCalls(), 1);
        QCOMPARE(theme->getLaunchAtStartup(), LaunchAtStartupOption::disabled);

        // Chinese (Simplified) is written as "zh_CN" and reads back as Chinese.
        theme->setLanguage(AppLanguagePreference::chineseSimplified);
        // The file is read right after the call without waiting, so setLanguage() has to have
        // written it by the time it returns.
        QFile file(theme->languageFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("zh_CN"));
        QVERIFY(settingChangedLines().last().endsWith(
            QStringLiteral("{\"setting\":\"language\",\"oldValue\":\"system\",\"newValue\":\"zh_CN\"}")));
        theme->teardown();
        const auto again = loaded();
        // The round trip is not exact: chineseSimplified goes out and chinese comes back. A
        // comparison of the language before and after a restart has to allow for that.
        QCOMPARE(again->language(), AppLanguagePreference::chinese);
        again->teardown();
    }

    // Files exported into the store's default folder are their owner's
    // alone, so the service tells a folder the user set from that default,
    // also across loads.
    void exportFolderChosenOrDefault()
    {
        const QString folder = m_home.filePath(QStringLiteral("Exports"));
        {
            const auto theme = loaded();
            QCOMPARE(theme->exportLocation(), std::optional<QString>(m_home.filePath(QStringLiteral("Downloads"))));
            QVERIFY(!theme->exportLocationChosen());
            awaitTask(theme->setExportLocation(folder));
            // The mark follows the setter at once; the second service below has to derive it again
            // from what the store holds.
            QVERIFY(theme->exportLocationChosen());
            theme->teardown();
        }
        const auto again = loaded();
        QCOMPARE(again->exportLocation(), std::optional<QString>(folder));
        QVERIFY(again->exportLocationChosen());
        again->teardown();
    }

    // Every setter that stores: the value held, its change signalled once
    // (where views follow it), the stored form in its key and, for the
    // preferences the user changes, one "setting_changed" line.
    void storingSetters_data()
    {
        using Set = StoringSetter;
        QTest::addColumn<Set>("set");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<SettingValue>("stored");
        // Holds the text made by SIGNAL(), which QSignalSpy accepts at run time; a member pointer
        // would have a type that varies with the signal and could not share a column.
        QTest::addColumn<QByteArray>("signal"); // empty: views do not follow it
        QTest::addColumn<QString>("logged");    // empty: not logged

        // Turns the plain literals into the column types, so that the table below stays readable.
        // Each lambda returns the setter's task without being a coroutine itself, and awaitTask in
        // the test runs that task.
        auto row = [](const char* name, Set set, const char* key, SettingValue stored, const char* signal,
                      const char* logged) {
            QTest::newRow(name) << set << QByteArray(key) << stored << QByteArray(signal) << QString::fromUtf8(logged);
        };
        row("export confirmation", [](Preferences& t) { return t.setExportAttachmentConfirmationRequired(false); },
            "settings.attachments.export_confirmation", SettingValue::boolean(false), "", "");
        row("export location", [](Preferences& t) { return t.setExportLocation(QStringLiteral("/tmp/out")); },
            "settings.attachments.automatically_export_location", SettingValue::string(QStringLiteral("/tmp/out")), "",
            R"({"setting":"exportLocation","newValue":"/tmp/out"})");
        row("auto-download images", [](Preferences& t) { return t.setAutoDownloadImages(AutoDownloadSettings::never); },
            "settings.attachments.auto_download.images", SettingValue::string(QStringLiteral("never")), "", "");
        row("drag and drop", [](Preferences& t) { return t.setDragDropConfirmation(false); },
            "settings.desktop.drag_and_drop_confirmation", SettingValue::boolean(false), "",
            R"({"setting":"dragDropConfirmation","newValue":false})");
        // A row with a signal must use a value that differs from the one the load leaves behind.
        // An equal value would be stored but not signalled, and the count of 1 would fail.
        row("minimize to tray", [](Preferences& t) { return t.setMinimizeToTray(true); },
            "settings.desktop.minimize_to_system_tray", SettingValue::boolean(true), SIGNAL(minimizeToTrayChanged()),
            R"({"setting":"minimizeToTray","newValue":true})");
        row("message notifications", [](Preferences& t) { return t.setEnableMessageNotifications(false); },
            "settings.notifications.sound.message", SettingValue::boolean(false), "",
            R"({"setting":"messageNotifications","newValue":false})");
        // The log uses the service's sense and the store the key's: connectionOnline false is
        // logged while offline_mode true is stored.
        row("offline", [](Preferences& t) { return t.setConnectionOnline(false); }, "settings.connection.offline_mode",
            SettingValue::boolean(true), "", R"({"setting":"connectionOnline","newValue":false})");
        row("secure keyboard", [](Preferences& t) { return t.setSecureKeyboard(true); }, "settings.ui.secure_keyboard",
            SettingValue::boolean(true), "", R"({"setting":"secureKeyboard","newValue":true})");
        row("auto check", [](Preferences& t) { return t.setAutoUpdateAutoCheck(false); },
            "settings.auto_update.auto_check", SettingValue::boolean(false), SIGNAL(autoUpdateAutoCheckChanged()),
            R"({"setting":"autoUpdateAutoCheck","newValue":false})");
        row("auto check on boot", [](Preferences& t) { return t.setAutoUpdateAutoCheckOnBoot(false); },
            "settings.auto_update.auto_check_on_boot", SettingValue::boolean(false),
            SIGNAL(autoUpdateAutoCheckOnBootChanged()), R"({"setting":"autoUpdateAutoCheckOnBoot","newValue":false})");
        row("low bandwidth", [](Preferences& t) { return t.setLowBandwidthMode(true); },
            "settings.advanced_settings.low_bandwidth_mode", SettingValue::boolean(true), "",
            R"({"setting":"lowBandwidthMode","newValue":true})");
        // Signalled but not logged: whether views follow a value and whether its change is logged
        // are independent of each other, which is why the table has a column for each.
        row("text box expanded", [](Preferences& t) { return t.setIsMessagingTextBoxExpanded(true); },
            "settings.ui.is_messaging_text_box_expanded", SettingValue::boolean(true),
            SIGNAL(isMessagingTextBoxExpandedChanged()), "");
        row("mail signature", [](Preferences& t) { return t.setEmailSignature(QStringLiteral("Regards")); },
            "settings.email.signature", SettingValue::string(QStringLiteral("Regards")), "", "");
        row("mail font", [](Preferences& t) { return t.setEmailFont(QStringLiteral("Serif")); },
            "settings.email.default_font", SettingValue::string(QStringLiteral("Serif")), SIGNAL(emailFontChanged()), "");
        row("mail text size", [](Preferences& t) { return t.setEmailTextSize(20); }, "settings.email.default_text_size",
            SettingValue::integer(20), SIGNAL(emailTextSizeChanged()), "");
        row("mail by thread", [](Preferences& t) { return t.setEmailGroupByThread(false); },
            "settings.email.group_emails_by_thread", SettingValue::boolean(false), SIGNAL(emailGroupByThreadChanged()),
            "");
        row("mail folder list width", [](Preferences& t) { return t.setEmailFolderListWidth(240); },
            "settings.email.folder_list_width", SettingValue::integer(240), "", "");
        row("mail show cc", [](Preferences& t) { return t.setEmailShowCc(true); }, "settings.email.show_cc",
            SettingValue::boolean(true), "", "");
    }

    void storingSetters()
    {
        QFETCH(StoringSetter, set);
        QFETCH(QByteArray, key);
        QFETCH(SettingValue, stored);
        QFETCH(QByteArray, signal);
        QFETCH(QString, logged);

        const auto theme = loaded();
        // Created only for rows that name a signal, and only after the load, so signals from the
        // load itself are not counted.
        std::optional<QSignalSpy> changed;
        if (!signal.isEmpty())
            changed.emplace(theme.get(), signal.constData());
        // The log keeps the lines of earlier rows, so the test looks at how many were added and
        // not at the total.
        const int lines = settingChangedLines().size();
        awaitTask(set(*theme));
        QCOMPARE(getRaw(key.constData()), stored);
        if (changed)
            QCOMPARE(changed->size(), 1);
        const QStringList after = settingChangedLines();
        // Checked for silent rows too: a setter without an expected line must not add one.
        QCOMPARE(after.size(), lines + (logged.isEmpty() ? 0 : 1));
        if (!logged.isEmpty())
            QVERIFY2(after.last().endsWith(logged), qPrintable(after.last()));

        // The same value again stores again but signals nothing more.
        awaitTask(set(*theme));
        if (changed)
            QCOMPARE(changed->size(), 1);
        theme->teardown();
    }

    // A setter ending in "Value" only sets what views see; it never stores.
    void valueSettersDoNotStore()
    {
        const auto theme = loaded();
        LocalCore::reset();
        QSignalSpy onBoot(theme.get(), &Preferences::autoUpdateAutoCheckOnBootChanged);
        // The default is true, so this is a real change and must be signalled once. The last line
        // of the test finds the store still at true while the service holds false.
        theme->setAutoUpdateAutoCheckOnBootValue(false);
        theme->setThemeModeValue(ThemeMode::dark);
        theme->setTextScaleValue(1.5);
        theme->setSpellCheckValue(false);
        theme->setMinimizeToTrayValue(false);
        QCOMPARE(onBoot.size(), 1);
        QVERIFY(!theme->autoUpdateAutoCheckOnBoot());
        QCOMPARE(theme->themeMode(), ThemeMode::dark);
        // Covers all the setters called above at once, since the trace was cleared before the
        // first of them.
        QCOMPARE(dispatchCount(kWriteFunction), 0);
        QCOMPARE(getRaw("settings.auto_update.auto_check_on_boot"), SettingValue::boolean(true));
        theme->teardown();
    }

    void textReplacements()
    {
        const auto theme = loaded();
        const TextReplacementTable table{{QStringLiteral("brb"), QStringLiteral("Be Right Back")}};
        LocalCore::reset();
        const int logged = settingChangedLines().size();
        awaitTask(theme->setTextReplacements(table));
        // The whole table goes out in a single write, however many entries it has.
        QCOMPARE(dispatchCount(kWriteFunction), 1);
        QCOMPARE(settingChangedLines().size(), logged + 1);
        // The event gives the number of entries and not the words, so typed text stays out of the
        // log. The value is 1 here although the stored list has two strings, the word and its
        // replacement.
        QVERIFY(settingChangedLines().last().endsWith(
            QStringLiteral("{\"setting\":\"textReplacementEntries\",\"newValue\":1}")));
        QCOMPARE(getRaw("settings.spell_checker.text_replacement_entries"),
                 SettingValue::stringList({"brb", "Be Right Back"}));

        // An equal map writes and logs nothing.
        LocalCore::reset();
        awaitTask(theme->setTextReplacements(table));
        QCOMPARE(dispatchCount(kWriteFunction), 0);
        QCOMPARE(settingChangedLines().size(), logged + 1);

        // Adding moves the word to the end; an equal value does nothing.
        awaitTask(theme->addTextReplacement(QStringLiteral("Teh"), QStringLiteral("The")));
        awaitTask(theme->addTextReplacement(QStringLiteral("brb"), QStringLiteral("Be right back")));
        QCOMPARE(theme->textReplacements(),
                 (TextReplacementTable{{"teh", "the"}, {"brb", "Be right back"}}));
        LocalCore::reset();
        awaitTask(theme->addTextReplacement(QStringLiteral("teh"), QStringLiteral("the")));
        QCOMPARE(dispatchCount(kWriteFunction), 0);
        // The edit puts iphone in the place of teh, and the removal finds brb although it is asked
        // for "BRB". The capital in the replacement "iPhone" is kept; only the word is folded to
        // lower case.
        awaitTask(theme->editTextReplacement(QStringLiteral("teh"), QStringLiteral("iphone"), QStringLiteral("iPhone")));
        awaitTask(theme->removeTextReplacement(QStringLiteral("BRB")));
        QCOMPARE(theme->textReplacements(), (TextReplacementTable{{"iphone", "iPhone"}}));

        // With spell checking off, adding does nothing.
        theme->setSpellCheckValue(false);
        // The call completes without an error, so the unchanged size is the only sign that the
        // word was not taken.
        awaitTask(theme->addTextReplacement(QStringLiteral("omw"), QStringLiteral("on my way")));
        QCOMPARE(theme->textReplacements().size(), 1);
        theme->teardown();

        // Without a session only the observable changes.
        Preferences unloaded;
        QSignalSpy changed(&unloaded, &Preferences::textReplacementsChanged);
        // No StateError here, unlike setMinimizeToTray() on an unloaded service in storageErrors.
        // The table is held and signalled once even though it cannot be stored.
        awaitTask(unloaded.setTextReplacements(table));
        QCOMPARE(unloaded.textReplacements(), table);
        QCOMPARE(changed.size(), 1);
    }

    // Resetting writes both keys in one call, STUN first, then reads both
    // lists again; disabling empties a list; enabling stores it explicitly.
    void callRoutingLists()
    {
        const auto theme = loaded();
        QVERIFY(test::spinUntil([&] { return theme->stunList().has_value() && theme->turnList().has_value(); }));
        // The defaults are copied while the lists are untouched. They depend on the store, so the
        // later checks compare with these copies and not with fixed addresses.
        const QStringList defaults = *theme->stunList();
        const QStringList turnDefaults = *theme->turnList();

        // Written past the service, so the live list can only learn of it through its
        // subscription.
        putStoredSetting("settings.advanced_settings.call_routing.stun_servers", SettingValue::stringList({"stun:a:1"}));
        QVERIFY(test::spinUntil([&] { return theme->stunList() == QStringList{"stun:a:1"}; }));

        putStoredSetting("settings.advanced_settings.call_routing.turn_server", SettingValue::stringList({"turn:a:1"}));
        // Disabling brings the key back to the store's default (whose next
        // item the live list then follows).
        awaitTask(theme->disableTurn());
        QCOMPARE(getRaw("settings.advanced_settings.call_routing.turn_server"), SettingValue::stringList(turnDefaults));

        LocalCore::reset();
        awaitTask(theme->resetStunTurnToDefaults());
        // One write carrying two operations, so the two keys are not changed by separate calls.
        QCOMPARE(dispatchCount(kWriteFunction), 1);
        // Store handle, list count 2, then each operation's key first.
        const QByteArray args = LocalCore::lastArgs(kWriteFunction);
        QCOMPARE(qFromLittleEndian<qint32>(args.constData() + 8), 2);
        QCOMPARE(qFromLittleEndian<quint32>(args.constData() + 12), 39u);
        // The count stands at offset 8, the first key at 12 and the byte length of its value at
        // 16. The value starts at 20, so the second key follows at 20 + firstBytes; with a value
        // of 5 bytes it would be read at 25. Key 39 is STUN and key 40 is TURN.
        const qint32 firstBytes = qFromLittleEndian<qint32>(args.constData() + 16);
        QCOMPARE(qFromLittleEndian<quint32>(args.constData() + 20 + firstBytes), 40u);
        // No polling is needed: by the time the task completes, the service has read the list
        // again.
        QCOMPARE(theme->stunList(), std::optional<QStringList>(defaults));
        QVERIFY(theme->turnList().has_value());

        awaitTask(theme->enableStun());
        QCOMPARE(getRaw("settings.advanced_settings.call_routing.stun_servers"), SettingValue::stringList(defaults));

        // After teardown the lists no longer follow the store.
        theme->teardown();
        putStoredSetting("settings.advanced_settings.call_routing.stun_servers", SettingValue::stringList({"stun:b:2"}));
        // The absence of an update cannot be waited for, so the test allows a fixed time in which
        // a subscription still open would have delivered "stun:b:2".
        QTest::qWait(100);
        QCOMPARE(theme->stunList(), std::optional<QStringList>(defaults));
    }

    void keyboardLanguages()
    {
        const auto theme = loaded();
        // The controller is shared by the whole process and follows the service given to it last,
        // here the one made by loaded().
        SecureKeyboardController& keyboard = SecureKeyboardController::instance();
        // Choosing French while German is the application's language keeps
        // German among the allowed layouts.
        awaitTask(theme->setSecureKeyboardSelectedLanguage(QStringLiteral("fr"), QStringLiteral("de")));
        QCOMPARE(keyboard.selectedLanguage(), std::optional<QString>(QStringLiteral("fr")));
        // The chosen language itself is not in the list; only the application's language was
        // added.
        QCOMPARE(keyboard.allowedLanguages(), QStringList{"de"});
        QCOMPARE(getRaw("settings.ui.secure_keyboard_selected_language"), SettingValue::string(QStringLiteral("fr")));
        QCOMPARE(getRaw("settings.ui.secure_keyboard_allowed_languages"), SettingValue::stringList({"de"}));
        // The old value is null because nothing had been chosen since the store was reset.
        QVERIFY(settingChangedLines().last().endsWith(
            QStringLiteral("{\"setting\":\"secureKeyboardSelectedLanguage\",\"oldValue\":null,\"newValue\":\"fr\"}")));
        // A language without a layout resolves to English.
        awaitTask(theme->setSecureKeyboardSelectedLanguage(QStringLiteral("xx"), QStringLiteral("de")));
        // The earlier choice "fr" is now added behind "de", while the new choice "xx" is again
        // left out. The list thus grows by the language being left, not by the one being chosen.
        QCOMPARE(keyboard.allowedLanguages(), (QStringList{"de", "fr"}));
        // The selected "xx" decides here. The application's language passed as argument is not
        // used in its place, although "de" is among the allowed ones.
        QCOMPARE(SecureKeyboardController::languageFor(QStringLiteral("de")), QStringLiteral("en"));

        theme->teardown();
        // Teardown empties the shared keyboard, so a value found there after the next load must
        // have come from the store.
        QVERIFY(!keyboard.selectedLanguage());
        QVERIFY(keyboard.allowedLanguages().isEmpty());

        // The load pushes the stored languages into the keyboard.
        const auto again = loaded();
        QCOMPARE(keyboard.selectedLanguage(), std::optional<QString>(QStringLiteral("xx")));
        QCOMPARE(keyboard.allowedLanguages(), (QStringList{"de", "fr"}));
        again->teardown();
    }

    // The store keeps the PIN's length and hash, never its text; the empty
    // value stays "no PIN".
    void pinIsStoredAsHash()
    {
        const auto theme = loaded();
        awaitTask(theme->savePin(QStringLiteral("246810")));
        const QString stored = text(getRaw("settings.pinlock.value"));
        QVERIFY(!stored.contains(QStringLiteral("246810")));
        // The stored text is the length, a colon and the hash. "246810" has six characters, hence
        // the leading "6:", from which the length is known without the PIN.
        QVERIFY(stored.startsWith(QStringLiteral("6:$argon2id$")));
        QCOMPARE(theme->pin(), stored);
        QCOMPARE(theme->pinLength(), 6);
        QVERIFY(awaitTask(theme->verifyPin(QStringLiteral("246810"))));
        // Differs from the PIN in its last digit only, so a comparison that looked at the length
        // or at the first digits would be caught.
        QVERIFY(!awaitTask(theme->verifyPin(QStringLiteral("246811"))));

        awaitTask(theme->saveKillCode(QStringLiteral("0000")));
        QVERIFY(awaitTask(theme->verifyKillCode(QStringLiteral("0000"))));
        // The PIN must not pass as kill code: the two secrets are checked against their own
        // hashes.
        QVERIFY(!awaitTask(theme->verifyKillCode(QStringLiteral("246810"))));

        // An empty PIN is not hashed. The key then holds an empty string and not a null, and
        // pinSet() reports that there is none.
        awaitTask(theme->savePin(QString()));
        QCOMPARE(getRaw("settings.pinlock.value"), SettingValue::string(QString()));
        QVERIFY(!theme->pinSet());
        theme->teardown();
        // Nothing of either secret reached the log.
        for (const QString& line : coreLogLines()) {
            QVERIFY(!line.contains(QStringLiteral("246810")));
            QVERIFY(!line.contains(QStringLiteral("$argon2id$")));
        }
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the moc output has to be included
// after it, as the line below does; without it the test slots would have no meta-object and the
// program would not link.
MERVANTA_TEST_GUILESS_MAIN(TstPreferences)
#include "tst_preferences.moc"
