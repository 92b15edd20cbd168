// The PIN lock over the real preferences and the local core library: what
// the settings store keeps of the PIN, wrong entries and the lock-out across
// a restart, and the kill code wiping the account.

#include "api/app/app.h"
#include "api/messaging/messaging_calls.h"
#include "api/settings/settings_storage_calls.h"
#include "app/core/preferences.h"
#include "app/pinlock/engine/service_pin_lock_backend.h"
#include "app/pinlock/states/pin_lock_screen_state.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/session_settings.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::sessionStore;
using mervanta::test::putStoredSetting;
using mervanta::test::storedSetting;

namespace {

// Each step checks a PIN with the slow key derivation in the local core; on
// two loaded cores a step has taken more than QTRY's 5 s.
constexpr int slowWait = 30000;

// The stored text of one key as the store gives it back; empty for none.
QString storedText(const char* name)
{
    const SettingValue value = storedSetting(name);
    const auto* text = std::get_if<SettingValue::String>(&value.value);
    return text ? text->value : QString();
}

// The preferences as a new start of the application reads them.
struct Restart {
    explicit Restart(const QString& languageFolder)
    {
        theme.setLanguageFileFolder(languageFolder);
        awaitTask(theme.loadThemeFromSecureStorage(sessionStore()));
    }

    Preferences theme;
    ServicePinLockBackend backend{theme};
};

} // namespace

class PinLockWithCoreTest : public QObject {
    Q_OBJECT

    LocalAccounts m_accounts;
    QTemporaryDir m_languageFolder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        QVERIFY(m_languageFolder.isValid());
        m_accounts.start();
        App::open(LocalAccounts::signUp(QStringLiteral("locked"), QStringLiteral("Locked-Pass")));
    }

    void storedPinIsNoText()
    {
        Restart first(m_languageFolder.path());
        awaitTask(first.backend.savePin(QStringLiteral("123456"), PinLockType::sixDigits));
        const QString value = storedText("settings.pinlock.value");
        QVERIFY(!value.isEmpty());
        QVERIFY(!value.contains(QStringLiteral("123456")));
        QCOMPARE(storedText("settings.pinlock.type"), QStringLiteral("six_digits"));

        Restart second(m_languageFolder.path());
        QCOMPARE(second.backend.pinLength(), 6);
        QCOMPARE(second.backend.pinLockType(), PinLockType::sixDigits);
        QVERIFY(awaitTask(second.backend.verifyPin(QStringLiteral("123456"))));
        QVERIFY(!awaitTask(second.backend.verifyPin(QStringLiteral("123455"))));
    }

    void wrongEntriesAndTheLockOutSurviveARestart()
    {
        {
            Restart app(m_languageFolder.path());
            awaitTask(app.backend.savePin(QStringLiteral("2468"), PinLockType::fourDigits));
            PinLockScreenState page(app.backend);
            page.start();
            QTRY_VERIFY_WITH_TIMEOUT(page.started(), slowWait);
            page.setEntry(QStringLiteral("1111"));
            page.submit();
            QTRY_COMPARE_WITH_TIMEOUT(page.attemptsLeft(), 2, slowWait);
        }
        {
            Restart app(m_languageFolder.path());
            PinLockScreenState page(app.backend);
            page.start();
            QTRY_VERIFY_WITH_TIMEOUT(page.started(), slowWait);
            QCOMPARE(page.attemptsLeft(), 2);
            for (int wrong = 0; wrong < 2; ++wrong) {
                page.setEntry(QStringLiteral("0"));
                page.submit();
                QTRY_VERIFY_WITH_TIMEOUT(!page.busy(), slowWait);
            }
            QTRY_VERIFY_WITH_TIMEOUT(page.lockedOut(), slowWait);
        }
        Restart app(m_languageFolder.path());
        QVERIFY(app.theme.lockedOut());
        PinLockScreenState page(app.backend);
        page.start();
        QTRY_VERIFY_WITH_TIMEOUT(page.started(), slowWait);
        QVERIFY(page.lockedOut());
        QCOMPARE(page.messageKey(), QStringLiteral("maxBadAttempts"));
    }

    // Last: it wipes the account.
    void killCodeWipesTheAccountAndEndsWithZero()
    {
        // A fresh lock state for this case.
        putStoredSetting("settings.pinlock.locked_out", SettingValue::boolean(false));
        putStoredSetting("settings.pinlock.failed_attempts", SettingValue::integer(0));
        Restart app(m_languageFolder.path());
        awaitTask(app.backend.savePin(QStringLiteral("123456"), PinLockType::sixDigits));
        awaitTask(app.backend.saveKillCode(QStringLiteral("1234")));

        // The PIN passes through the kill code's digits on its way: nothing
        // is wiped.
        {
            PinLockScreenState page(app.backend);
            std::optional<int> exit;
            page.setExitFunction([&](int code) { exit = code; });
            QSignalSpy unlocked(&page, &PinLockScreenState::unlocked);
            page.start();
            QTRY_VERIFY_WITH_TIMEOUT(page.started(), slowWait);
            for (const QChar digit : QStringLiteral("123456"))
                page.appendDigit(QString(digit));
            QTRY_COMPARE_WITH_TIMEOUT(unlocked.count(), 1, slowWait);
            QVERIFY(!exit);
            QCOMPARE(App::state(), AppState::open);
        }

        PinLockScreenState page(app.backend);
        std::optional<int> exit;
        page.setExitFunction([&](int code) { exit = code; });
        page.start();
        QTRY_VERIFY_WITH_TIMEOUT(page.started(), slowWait);
        for (const QChar digit : QStringLiteral("1234"))
            page.appendDigit(QString(digit));
        page.submit();
        QTRY_VERIFY_WITH_TIMEOUT(exit.has_value(), 15000);
        QCOMPARE(*exit, 0);
        // The next start is a first run.
        QCOMPARE(App::state(), AppState::preSignin);
        QVERIFY(!App::messaging().has_value());
    }
};

MERVANTA_TEST_MAIN(PinLockWithCoreTest)
#include "tst_pin_lock_with_core.moc"
