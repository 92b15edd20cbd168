// Reading stored preference values: the lock time-out's nearest option, the
// PIN lock type, the language file, and the PIN / kill code hash.

#include "app/core/app_language_preference.h"
#include "app/core/audio_api.h"
#include "app/core/auto_download_settings.h"
#include "app/core/email_bullet_style.h"
#include "app/core/email_numbering_style.h"
#include "app/core/launch_at_startup_option.h"
#include "app/core/pin_lock_type.h"
#include "app/core/preference_labels.h"
#include "app/core/preferences.h"
#include "app/core/secret_hash.h"
#include "app/core/setting_kind.h"
#include "app/core/timeout_options.h"

#include "app/l10n/app_locale.h"
#include "app_localizations.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QCoroTask>

using namespace mervanta;

namespace {
// Checks how stored preference values turn into typed ones and back, mostly through tables of
// stored form and expected result. Unknown, empty or missing input is expected to yield a fixed
// fallback rather than an error. The secret tests follow a PIN from hashing through verification
// and the upgrade of clear values to its use in Preferences. Hashing and verifying are coroutines,
// so runTask waits for each result and lets the tests read as plain sequential code. The last
// tests compare the texts shown for preference values with the English localization.
template<typename T>
T runTask(QCoro::Task<T> task)
{
    // A QCoro task can only be moved, not copied. waitFor runs an event loop until the task
    // finishes, then hands back its result.
    return QCoro::waitFor(std::move(task));
}
} // namespace

// Holds no members: each slot builds the directory, hash or Preferences object it needs, so any
// test can be run alone.
class TstPreferenceValues : public QObject {
    Q_OBJECT

private slots:
    void lockTimeout_data()
    {
        QTest::addColumn<qlonglong>("ms");
        QTest::addColumn<TimeoutOptions>("expected");
        QTest::newRow("0") << 0LL << TimeoutOptions::immediately;
        QTest::newRow("one minute") << 60000LL << TimeoutOptions::oneMinute;
        // 45000 ms lies 15000 ms from both thirty seconds and one minute; the shorter option wins.
        QTest::newRow("tie keeps the earlier") << 45000LL << TimeoutOptions::thirtySeconds;
        QTest::newRow("five minutes") << 300000LL << TimeoutOptions::fiveMinutes;
        // About 27.8 hours, far past the longest option of this table, so the nearest one is still
        // six hours.
        QTest::newRow("beyond six hours") << 99999999LL << TimeoutOptions::sixHours;
        // Nothing lies below zero, so a negative time is nearest to locking immediately.
        QTest::newRow("negative") << -5LL << TimeoutOptions::immediately;
    }
    void lockTimeout()
    {
        QFETCH(qlonglong, ms);
        QFETCH(TimeoutOptions, expected);
        QCOMPARE(TimeoutOptionsExtension::fromInt(ms), expected);
    }
    void fiveMinutesIsFiveMinutes()
    {
        QCOMPARE(TimeoutOptionsExtension::duration(TimeoutOptions::fiveMinutes).count(), 300000);
        // Every option must survive the trip through its own duration. If two options shared one
        // duration, the tie rule would read the later one back as the earlier and fail here.
        for (TimeoutOptions option : TimeoutOptionsExtension::values)
            QCOMPARE(TimeoutOptionsExtension::fromInt(TimeoutOptionsExtension::duration(option).count()), option);
    }

    void pinLockType_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<PinLockType>("expected");
        QTest::newRow("six") << "six_digits" << PinLockType::sixDigits;
        // Stored names are matched without regard to case.
        QTest::newRow("six in capitals") << "SIX_DIGITS" << PinLockType::sixDigits;
        QTest::newRow("password") << "password" << PinLockType::password;
        QTest::newRow("four") << "four_digits" << PinLockType::fourDigits;
        QTest::newRow("empty") << "" << PinLockType::fourDigits;
        // A blank in place of the underscore is enough to miss the match, and the type falls back
        // to four digits, as it does for empty text.
        QTest::newRow("unknown") << "six digits" << PinLockType::fourDigits;
    }
    void pinLockType()
    {
        QFETCH(QString, stored);
        QFETCH(PinLockType, expected);
        QCOMPARE(PinLockTypeExtension::fromStored(stored), expected);
        // Whatever form the row was read from, the form written for the result has to read back as
        // the same type.
        QCOMPARE(PinLockTypeExtension::fromStored(PinLockTypeExtension::storedForm(expected)), expected);
    }

    void launchAtStartup_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<LaunchAtStartupOption>("expected");
        QTest::newRow("tray in capitals") << "SYSTEM_TRAY" << LaunchAtStartupOption::systemTray;
        QTest::newRow("enabled") << "enabled" << LaunchAtStartupOption::enabled;
        QTest::newRow("disabled") << "disabled" << LaunchAtStartupOption::disabled;
        QTest::newRow("empty") << "" << LaunchAtStartupOption::disabled;
        // Part of a name does not count as a match: "tray" is not "system_tray", so it ends at the
        // fallback, disabled.
        QTest::newRow("unknown") << "tray" << LaunchAtStartupOption::disabled;
    }
    void launchAtStartup()
    {
        QFETCH(QString, stored);
        QFETCH(LaunchAtStartupOption, expected);
        QCOMPARE(LaunchAtStartupOptionExtension::fromStored(stored), expected);
    }

    void storedEnumerations()
    {
        QCOMPARE(AutoDownloadSettingsExtension::fromStored(QStringLiteral("WiFi")), AutoDownloadSettings::wifi);
        QCOMPARE(AutoDownloadSettingsExtension::fromStored(QStringLiteral("always")), AutoDownloadSettings::always);
        // Text that names no option reads as never, so an unknown value does not turn downloads
        // on.
        QCOMPARE(AutoDownloadSettingsExtension::fromStored(QStringLiteral("sometimes")), AutoDownloadSettings::never);

        QCOMPARE(EmailBulletStyleExtension::fromStored(QStringLiteral("circle")), EmailBulletStyle::circle);
        QCOMPARE(EmailBulletStyleExtension::fromStored(std::nullopt), EmailBulletStyle::circle);
        // "Disc" gives the same style as a missing value, circle; only "square" leads elsewhere in
        // these checks.
        QCOMPARE(EmailBulletStyleExtension::fromStored(QStringLiteral("Disc")), EmailBulletStyle::circle);
        QCOMPARE(EmailBulletStyleExtension::fromStored(QStringLiteral("square")), EmailBulletStyle::square);

        QCOMPARE(EmailNumberingStyleExtension::fromStored(QStringLiteral("lowercase-letter-dot")),
                 EmailNumberingStyle::lowerCaseLetterDot);
        // A missing value and an unknown name both end at numberDot.
        QCOMPARE(EmailNumberingStyleExtension::fromStored(std::nullopt), EmailNumberingStyle::numberDot);
        QCOMPARE(EmailNumberingStyleExtension::fromStored(QStringLiteral("roman")), EmailNumberingStyle::numberDot);

        QCOMPARE(AudioApiExtension::fromStored(2), AudioApi::openSles);
        QCOMPARE(AudioApiExtension::fromStored(4), AudioApi::autoDetect);
        // No stored number means automatic detection, the same result as the stored number 4.
        QCOMPARE(AudioApiExtension::fromStored(std::nullopt), AudioApi::autoDetect);
    }

    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1.0 << "1.0";
        QTest::newRow("quarter") << 1.25 << "1.25";
        // The shortest digits that still identify the double are written, not its longer exact
        // expansion.
        QTest::newRow("shortest") << 0.1 << "0.1";
        QTest::newRow("negative whole") << -2.0 << "-2.0";
    }
    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SettingKindExtension::decimalText(value), text);
        // Parsing has to return the very same double, so writing and reading a setting repeatedly
        // does not make it drift.
        QCOMPARE(SettingKindExtension::parseDecimal(text), std::optional<double>(value));
    }
    void decimalTextNotANumber()
    {
        QCOMPARE(SettingKindExtension::parseDecimal(QStringLiteral("large")), std::nullopt);
        // Empty text is no number; it must not pass for a stored 0.
        QCOMPARE(SettingKindExtension::parseDecimal(QString()), std::nullopt);
    }

    void languageFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<AppLanguagePreference>("expected");
        // Blanks and the line break around the code are dropped before matching; otherwise this
        // row would end at system.
        QTest::newRow("blanks and line break") << QByteArray("  de\r\n") << AppLanguagePreference::german;
        QTest::newRow("zh") << QByteArray("zh") << AppLanguagePreference::chinese;
        // "zh" and "zh_CN" both read as chinese, while "zh_TW" has a value of its own.
        QTest::newRow("zh_CN") << QByteArray("zh_CN") << AppLanguagePreference::chinese;
        QTest::newRow("zh_TW") << QByteArray("zh_TW") << AppLanguagePreference::chineseTraditional;
        QTest::newRow("system") << QByteArray("system") << AppLanguagePreference::system;
        QTest::newRow("unknown") << QByteArray("xx") << AppLanguagePreference::system;
        QTest::newRow("empty") << QByteArray() << AppLanguagePreference::system;
    }
    void languageFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(AppLanguagePreference, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("language_preference.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // QFile buffers writes, so the file is closed before readFile opens the path; otherwise it
        // could find the file still empty and return system.
        file.close();
        QCOMPARE(AppLanguagePreferenceExtension::readFile(path), expected);
    }
    void languageFileMissing()
    {
        QTemporaryDir dir;
        // A missing file is no error and reads like an empty one.
        QCOMPARE(AppLanguagePreferenceExtension::readFile(dir.filePath(QStringLiteral("none.txt"))),
                 AppLanguagePreference::system);
    }
    void languageFileWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("language_preference.txt"));
        AppLanguagePreferenceExtension::writeFile(path, AppLanguagePreference::chineseSimplified);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the code itself is written, with no line break after it.
        QCOMPARE(file.readAll(), QByteArray("zh_CN"));
        file.close();
        // Not a plain round trip: chineseSimplified is stored as "zh_CN", and that code reads back
        // as chinese. Code comparing the written preference with the one read must allow for this.
        QCOMPARE(AppLanguagePreferenceExtension::readFile(path), AppLanguagePreference::chinese);
        AppLanguagePreferenceExtension::writeFile(path, AppLanguagePreference::system);
        QCOMPARE(AppLanguagePreferenceExtension::readFile(path), AppLanguagePreference::system);
    }

    void secretHash()
    {
        const QString pin = QStringLiteral("1234");
        const QString stored = runTask(SecretHash::hash(pin));
        QVERIFY(!stored.contains(pin));
        QVERIFY(SecretHash::isHash(stored));
        QVERIFY(runTask(SecretHash::verify(stored, pin)));
        // Differs from the PIN in the last digit only and has the same length, so the stored
        // length alone cannot decide the match.
        QVERIFY(!runTask(SecretHash::verify(stored, QStringLiteral("1235"))));
        QVERIFY(!runTask(SecretHash::verify(stored, QString())));
        // A second hash of the same PIN has its own salt.
        QVERIFY(runTask(SecretHash::hash(pin)) != stored);
    }
    void secretHashNoSecret()
    {
        // An empty secret is not hashed but stays empty, which is how "no PIN" is stored.
        QCOMPARE(runTask(SecretHash::hash(QString())), QString());
        // Two empty values do not verify, or an unset PIN would be matched by entering nothing.
        QVERIFY(!runTask(SecretHash::verify(QString(), QString())));
        // A value kept in the clear is not taken as a hash.
        QVERIFY(!SecretHash::isHash(QStringLiteral("1234")));
        // Both texts are equal and still do not verify: verify accepts hashes alone, so a clear
        // value has to go through upgrade first.
        QVERIFY(!runTask(SecretHash::verify(QStringLiteral("1234"), QStringLiteral("1234"))));
    }
    // The stored form keeps the secret's length beside its
    // hash; anything that merely looks like it is no stored form.
    void secretHashStoredForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("length");
        // Chosen so the ways of counting differ: the emoji takes two QString units, which makes 6
        // in all, against 5 code points and 9 UTF-8 bytes.
        const QString hash = runTask(SecretHash::hash(QStringLiteral("p\u00e4ss\U0001F600")));
        // Cuts off the length and the first colon, leaving the bare hash from which the malformed
        // rows are built.
        const QString argon = hash.mid(hash.indexOf(QLatin1Char(':')) + 1);
        QTest::newRow("length as QString counts it") << hash << 6;
        QTest::newRow("bare hash") << argon << 0;
        QTest::newRow("no number") << QStringLiteral("x:") + argon << 0;
        // The hash is genuine, but a secret of length zero is never stored as a hash, so the form
        // is rejected.
        QTest::newRow("zero") << QStringLiteral("0:") + argon << 0;
        // The length would fit the text, yet what follows the colon is no hash.
        QTest::newRow("not a hash after the length") << QStringLiteral("4:1234") << 0;
        QTest::newRow("plain text") << QStringLiteral("1234") << 0;
    }
    void secretHashStoredForm()
    {
        QFETCH(QString, stored);
        QFETCH(int, length);
        QCOMPARE(SecretHash::storedLength(stored), length);
        // Both functions must agree on each row: length 0 stands for "not a stored form", and any
        // positive length goes with a hash.
        QCOMPARE(SecretHash::isHash(stored), length > 0);
    }
    void plainSecretHashedOnUpgrade()
    {
        // An older build kept the PIN in the clear: the upgrade hashes it and
        // the same PIN still verifies; hashes and "no PIN" stay as they are.
        const QString upgraded = runTask(SecretHash::upgrade(QStringLiteral("2468")));
        QVERIFY(SecretHash::isHash(upgraded));
        QVERIFY(runTask(SecretHash::verify(upgraded, QStringLiteral("2468"))));
        // Upgrading twice changes nothing. Hashing the hash again would leave a value that the PIN
        // no longer matches.
        QCOMPARE(runTask(SecretHash::upgrade(upgraded)), upgraded);
        QCOMPARE(runTask(SecretHash::upgrade(QString())), QString());
    }
    void themeServiceVerifiesPinAndKillCode()
    {
        Preferences theme;
        // A fresh object has no PIN, and an empty entry must not pass for it.
        QVERIFY(!runTask(theme.verifyPin(QString())));
        // The setter is given the finished hash, not the PIN; hashing is up to the caller.
        theme.setPinValue(runTask(SecretHash::hash(QStringLiteral("1357"))));
        theme.setKillCodeValue(runTask(SecretHash::hash(QStringLiteral("9999"))));
        QVERIFY(theme.pinSet());
        QVERIFY(theme.pin() != QStringLiteral("1357"));
        QVERIFY(runTask(theme.verifyPin(QStringLiteral("1357"))));
        // PIN and kill code are checked separately: each entry is accepted by its own check and
        // refused by the other.
        QVERIFY(!runTask(theme.verifyPin(QStringLiteral("9999"))));
        QVERIFY(runTask(theme.verifyKillCode(QStringLiteral("9999"))));
        QVERIFY(!runTask(theme.verifyKillCode(QStringLiteral("1357"))));
    }

    // The settings pages' texts of the preference values, in English.
    void labels()
    {
        // The language is fixed to English, so the expected texts do not depend on the locale of
        // the machine.
        const std::unique_ptr<AppLocalizations> en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
        QCOMPARE(PreferenceLabels::of(*en, ThemeMode::system), QStringLiteral("Automatic (system)"));
        QCOMPARE(PreferenceLabels::of(*en, LaunchAtStartupOption::systemTray), QStringLiteral("Minimize to Tray"));
        QCOMPARE(PreferenceLabels::of(*en, EmailNumberingStyle::upperCaseLetterDot), QStringLiteral("A. B. C."));
        QCOMPARE(PreferenceLabels::of(*en, AppLanguagePreference::chineseSimplified),
                 QStringLiteral("Chinese (Simplified)"));
        QCOMPARE(PreferenceLabels::of(*en, AppLanguagePreference::german), QStringLiteral("German"));
        // The key names the label independently of any language, unlike the translated texts
        // above.
        QCOMPARE(ThemeModeExtension::labelKey(ThemeMode::dark), "dark");
        QCOMPARE(AppLanguagePreferenceExtension::labelKey(AppLanguagePreference::chineseTraditional),
                 "chineseTraditional");
    }
    void systemLanguageLabel_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("label");
        QTest::newRow("supported") << "de_AT" << "System Language (German)";
        // The region is left out of the label: "zh_HK" is plain "Chinese", just as "de_AT" is
        // "German".
        QTest::newRow("chinese") << "zh_HK" << "System Language (Chinese)";
        // "in" is the old ISO 639 code for Indonesian, now "id", and must still find the
        // language's name.
        QTest::newRow("deprecated code") << "in_ID" << "System Language (Indonesian)";
        // With no name for the language, the label shows its code in capitals and says that
        // English is used instead.
        QTest::newRow("unnamed, unsupported") << "he_IL" << "System Language (HE): English Selected";
        // Without LANG the system's locale is C (or POSIX), which is English.
        QTest::newRow("C") << "C" << "System Language (English)";
        // The code set after the dot must not keep "C" from being recognized.
        QTest::newRow("C with a code set") << "C.UTF-8" << "System Language (English)";
        QTest::newRow("POSIX") << "POSIX" << "System Language (English)";
    }
    void systemLanguageLabel()
    {
        QFETCH(QString, locale);
        QFETCH(QString, label);
        const std::unique_ptr<AppLocalizations> en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
        // The locale is built from the row's name rather than asked of the system, so every case
        // runs on any machine.
        QCOMPARE(PreferenceLabels::systemLanguageLabel(*en, AppLocale::fromName(locale)), label);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TstPreferenceValues)
#include "tst_preference_values.moc"
