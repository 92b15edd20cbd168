// The advanced call settings, call routing and their two dialogs over the
// real preferences and the local core library's settings store: what the
// rows show for stored values, what a save stores, the dialogs' validation,
// the routing check boxes' rules and a TURN list shorter than three texts.

#include "api/settings/settings_storage_calls.h"
#include "app/core/preferences.h"
#include "app/settings/states/call_settings_state.h"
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

namespace call_settings_test {

// Gives nullopt when the stored value is not an integer. A polling comparison then keeps waiting,
// or fails with a clear mismatch, instead of throwing from std::get.
std::optional<qint64> storedIntegerOf(const char* name)
{
    const SettingValue value = storedSetting(name);
    if (const auto* number = std::get_if<SettingValue::Integer>(&value.value))
        return number->value;
    return std::nullopt;
}

// The same for lists of text: a value of another kind gives nullopt, which differs from a stored
// but empty list.
std::optional<QStringList> storedListOf(const char* name)
{
    const SettingValue value = storedSetting(name);
    if (const auto* list = std::get_if<SettingValue::StringList>(&value.value))
        return QStringList(list->value);
    return std::nullopt;
}

// Waits for the load to finish, so a page built on the result starts from what the store held at
// that moment. Settings a test needs must therefore be stored before this call. The caller owns
// the preferences and must keep them alive longer than the page, which is why they are declared
// first.
std::unique_ptr<Preferences> loadedCallPreferences(const QString& folder)
{
    auto preferences = std::make_unique<Preferences>();
    preferences->setLanguageFileFolder(folder);
    awaitTask(preferences->loadThemeFromSecureStorage(sessionStore()));
    return preferences;
}

const char* const kTurn = "settings.advanced_settings.call_routing.turn_server";
const char* const kStun = "settings.advanced_settings.call_routing.stun_servers";

} // namespace call_settings_test

using namespace call_settings_test;

class TestCallSettings : public QObject {
    Q_OBJECT

    LocalAccounts m_accounts;
    QTemporaryDir m_folder;

private slots:
    // One account and one settings store serve all the tests of this class, so stored values carry
    // over from one test to the next. A test that depends on a setting has to store it, or reset
    // it, itself.
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        QVERIFY(m_folder.isValid());
        m_accounts.start();
        m_accounts.useProfile(QStringLiteral("calls"));
        // The profile is chosen before the sign-up, and the account that signUp() returns is the
        // one opened for the session.
        App::open(LocalAccounts::signUp(QStringLiteral("callsettings"), QStringLiteral("Calls-Pass1")));
    }

    void timeoutRowShowsWholeSecondsAndSavesMilliseconds()
    {
        QCOMPARE(AdvancedSettingsState::timeoutText(45000), QStringLiteral("45 s"));
        // Part seconds are cut off, not rounded: 45999 ms shows as 45 s, where rounding would give
        // 46.
        QCOMPARE(AdvancedSettingsState::timeoutText(45999), QStringLiteral("45 s"));
        putStoredSetting("settings.advanced_settings.call_timeout", SettingValue::integer(45999));
        const auto preferences = loadedCallPreferences(m_folder.path());
        AdvancedSettingsState page(*preferences);
        QCOMPARE(page.callTimeoutText(), QStringLiteral("45 s"));
        QCOMPARE(page.callTimeoutSeconds(), 45);

        QSignalSpy changed(&page, &AdvancedSettingsState::callTimeoutChanged);
        // The argument is the text of the dialog field, in seconds; the page converts it, so "30"
        // is stored as 30000.
        page.saveCallTimeout(QStringLiteral("30"));
        QCOMPARE(page.callTimeoutText(), QStringLiteral("30 s"));
        QCOMPARE(changed.count(), 1);
        // The row changes at once, but the write to the store finishes later and has to be polled
        // for.
        QTRY_COMPARE(storedIntegerOf("settings.advanced_settings.call_timeout"), std::optional<qint64>(30000));
    }

    void srtpRangeRowAndDialog()
    {
        QCOMPARE(AdvancedSettingsState::rangeText(0, 0), QStringLiteral("Default"));
        QCOMPARE(AdvancedSettingsState::rangeText(10000, 20000), QStringLiteral("10000-20000"));
        // Only 0 and 0 together read as "Default"; with one bound set, the other 0 is shown as a
        // plain number.
        QCOMPARE(AdvancedSettingsState::rangeText(0, 20000), QStringLiteral("0-20000"));

        const auto preferences = loadedCallPreferences(m_folder.path());
        AdvancedSettingsState page(*preferences);
        SetSrtpPortRangeState dialog;
        // The dialog does not know the page: a successful submit() emits saved, and this
        // connection does the storing.
        connect(&dialog, &SetSrtpPortRangeState::saved, &page, &AdvancedSettingsState::saveSrtpRange);

        // The lowest may be above the highest.
        QVERIFY(dialog.submit(QStringLiteral(" 20000 "), QStringLiteral("10000")));
        // The spaces are trimmed and the bounds are stored as typed, without being swapped into
        // order.
        QCOMPARE(page.srtpRangeText(), QStringLiteral("20000-10000"));
        QTRY_COMPARE(storedIntegerOf("settings.advanced_settings.srtp_port_min"), std::optional<qint64>(20000));
        QTRY_COMPARE(storedIntegerOf("settings.advanced_settings.srtp_port_max"), std::optional<qint64>(10000));

        // "Use Default" fills both fields with 0; sending stores 0 and 0.
        QVERIFY(dialog.submit(QStringLiteral("0"), QStringLiteral("0")));
        QCOMPARE(page.srtpRangeText(), QStringLiteral("Default"));
        QTRY_COMPARE(storedIntegerOf("settings.advanced_settings.srtp_port_max"), std::optional<qint64>(0));
        // Read once without polling, which relies on the lower bound being stored no later than
        // the upper one awaited above.
        QCOMPARE(storedIntegerOf("settings.advanced_settings.srtp_port_min"), std::optional<qint64>(0));
    }

    void srtpBoundValidation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("above the range") << "70000" << "Port must be between 1-65535";
        // "-5" is a number and so gets the range message, while "80a" does not parse and gets the
        // other one.
        QTest::newRow("negative") << "-5" << "Port must be between 1-65535";
        QTest::newRow("letters") << "80a" << "Port must be a number";
        QTest::newRow("empty") << "  " << "This field is required";
        // Zero is accepted although the range message starts at 1, because 0 stands for the
        // default. The expected message must be a null QString, as the test tells accepted values
        // by isNull().
        QTest::newRow("zero") << "0" << QString();
        QTest::newRow("highest port") << "65535" << QString();
    }
    void srtpBoundValidation()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        SetSrtpPortRangeState dialog;
        QSignalSpy saved(&dialog, &SetSrtpPortRangeState::saved);
        QCOMPARE(dialog.validatePort(text), message);
        // Each field on its own: a bad highest bound keeps the dialog open.
        QCOMPARE(dialog.submit(QStringLiteral("1000"), text), message.isNull());
        // The lowest bound is a valid 1000 in each row, so only the highest field may carry an
        // error. One bad field is enough to hold back the saved signal.
        QCOMPARE(dialog.highestError(), message);
        QVERIFY(dialog.lowestError().isNull());
        QCOMPARE(saved.count(), message.isNull() ? 1 : 0);
    }

    void valueDialogValidatesByKind()
    {
        SetConfigValueState dialog;
        QSignalSpy saved(&dialog, &SetConfigValueState::saved);
        dialog.setKind(QStringLiteral("timeout"));
        // A refused value leaves its message in error() and emits nothing; the next accepted one
        // clears the message.
        QVERIFY(!dialog.submit(QStringLiteral("5")));
        QVERIFY(!dialog.error().isEmpty());
        QCOMPARE(saved.count(), 0);
        QVERIFY(dialog.submit(QStringLiteral(" 30 ")));
        QVERIFY(dialog.error().isNull());
        // The signal carries the trimmed text, still as a string. takeFirst() also removes it from
        // the spy.
        QCOMPARE(saved.takeFirst().at(0).toString(), QStringLiteral("30"));

        dialog.setKind(QStringLiteral("url"));
        // The underscore makes this host name invalid.
        QVERIFY(!dialog.submit(QStringLiteral("turn_host:3478")));
        // Port 0 is refused here, unlike in the SRTP dialog, where it means the default.
        QVERIFY(!dialog.submit(QStringLiteral("turn.example:0")));
        QVERIFY(dialog.submit(QStringLiteral("turn.example:3478")));

        // A secret value opens hidden; the eye button shows it.
        QVERIFY(!dialog.hidden());
        // Marking the value as secret hides it, but the two flags are separate: showing it
        // afterwards does not need the secret flag to change.
        dialog.setSecret(true);
        QVERIFY(dialog.hidden());
        dialog.setHidden(false);
        QVERIFY(!dialog.hidden());
    }

    void mediaRelayAndPeerToPeerRules()
    {
        // A full TURN list is user name, password, address, in that order. Both lists must be in
        // the store before the preferences are loaded, so that both boxes start ticked.
        putStoredSetting(kTurn, SettingValue::stringList({QStringLiteral("ann"), QStringLiteral("pw"),
                                                        QStringLiteral("turn.example:3478")}));
        putStoredSetting(kStun, SettingValue::stringList({QStringLiteral("stun.example:3478")}));
        const auto preferences = loadedCallPreferences(m_folder.path());
        CallRoutingState page(*preferences);
        QTRY_VERIFY(page.mediaRelay());
        QTRY_VERIFY(page.peerToPeer());

        // Clearing media relay resets both keys (what the lists show then is
        // what the store reports for a reset key).
        QCOMPARE(page.setMediaRelay(false), false);
        // Checks only that the old list is gone, since the value reported after a reset is the
        // store's own default.
        QTRY_VERIFY(storedListOf(kTurn) != std::optional<QStringList>(QStringList{
                                                QStringLiteral("ann"), QStringLiteral("pw"),
                                                QStringLiteral("turn.example:3478")}));
        QVERIFY(storedListOf(kStun) != std::optional<QStringList>(QStringList{QStringLiteral("stun.example:3478")}));

        // Peer to peer cannot be ticked while media relay is off.
        preferences->setTurnListValue(std::nullopt);
        // A reset may bring back a default list, which would tick media relay again. Setting both
        // lists to nullopt makes the off state certain for the checks below.
        preferences->setStunListValue(std::nullopt);
        QVERIFY(!page.mediaRelay());
        // The setter returns the state that holds afterwards, not the one asked for: true goes in
        // and false comes back.
        QCOMPARE(page.setPeerToPeer(true), false);
        QVERIFY(!page.peerToPeer());
        QCOMPARE(page.setLocalNetwork(false), false);
    }

    void turnRowsFromShortAndFullLists()
    {
        // Preferences without a store: only the observable lists change.
        Preferences bare;
        CallRoutingState page(bare);

        // The core library's default: the address alone.
        bare.setTurnListValue(QStringList{QStringLiteral("turn.example:3478")});
        QVERIFY(page.mediaRelay());
        // The address is taken from the end of the list, not from the third place, so a list of
        // one text yields an address and empty credentials.
        QCOMPARE(page.turnUrl(), QStringLiteral("turn.example:3478"));
        QCOMPARE(page.turnUsername(), QString());
        QCOMPARE(page.turnPassword(), QString());
        page.saveTurnPassword(QStringLiteral("s3cret"));
        // Saving one field writes the full form: the single address moves to the third place and
        // the missing user name becomes an empty text.
        QCOMPARE(bare.turnList(), std::optional<QStringList>(
                                      {QString(), QStringLiteral("s3cret"), QStringLiteral("turn.example:3478")}));
        QCOMPARE(page.turnPasswordMasked(), QStringLiteral("......"));

        // Two texts: still the last is the address, no password is guessed.
        bare.setTurnListValue(QStringList{QStringLiteral("ann"), QStringLiteral("turn.example:1")});
        QCOMPARE(page.turnUrl(), QStringLiteral("turn.example:1"));
        QCOMPARE(page.turnPassword(), QString());
        page.saveTurnUsername(QStringLiteral("ben"));
        // "ann" is replaced, the missing password is filled with an empty text and the address
        // stays last, so two texts become three.
        QCOMPARE(bare.turnList(),
                 std::optional<QStringList>({QStringLiteral("ben"), QString(), QStringLiteral("turn.example:1")}));
        page.saveTurnUrl(QStringLiteral("relay.example:5349"));
        QCOMPARE(page.turnUrl(), QStringLiteral("relay.example:5349"));
        // Changing the address keeps the user name saved before it.
        QCOMPARE(page.turnUsername(), QStringLiteral("ben"));
        // An empty list counts as off, just as a missing one does.
        bare.setTurnListValue(QStringList{});
        QVERIFY(!page.mediaRelay());
        QCOMPARE(page.turnUrl(), QString());
    }

    void savesStoreThreeTexts()
    {
        // Clears what earlier tests left under this key, so the page starts from the store's
        // default.
        putStoredSetting(kTurn, SettingValue::reset());
        const auto preferences = loadedCallPreferences(m_folder.path());
        CallRoutingState page(*preferences);
        // The store's default list holds the address alone.
        QTRY_VERIFY(page.mediaRelay());
        // The address is read from the page instead of being written out here, so the test holds
        // whatever default address the store uses.
        const QString address = page.turnUrl();
        QVERIFY(!address.isEmpty());
        page.saveTurnPassword(QStringLiteral("s3cret"));
        // The default address has to survive the saving of a password, now in third place behind
        // an empty user name.
        QTRY_COMPARE(storedListOf(kTurn), std::optional<QStringList>({QString(), QStringLiteral("s3cret"), address}));
        // The STUN setting is a list as well, but saving an address replaces it with a list of
        // that one text.
        page.saveStunUrl(QStringLiteral("stun.example:19302"));
        QCOMPARE(page.stunUrl(), QStringLiteral("stun.example:19302"));
        QTRY_COMPARE(storedListOf(kStun), std::optional<QStringList>(QStringList{QStringLiteral("stun.example:19302")}));
    }
};

MERVANTA_TEST_MAIN(TestCallSettings)
#include "tst_call_settings.moc"
