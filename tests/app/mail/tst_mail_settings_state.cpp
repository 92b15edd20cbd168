/*
 * Signs a user up on a local core once, then checks how stored mail settings reach the settings
 * page's state and how choices made there are written back. A test loads a fresh Preferences from
 * the session store and builds a MailSettingsState over it; results are read from the state and,
 * for saved values, again from the store. The store is shared by all the tests and is not reset
 * between them, so a test that depends on a stored value writes it before loading.
 */
#include "api/app/app.h"
#include "api/settings/settings_storage_calls.h"
#include "app/core/preferences.h"
#include "app/mail/settings/states/mail_settings_state.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/session_settings.h"
#include "tests/support/test_registry.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalAccounts;
using mervanta::test::sessionStore;
using mervanta::test::storedSetting;

namespace mail_settings_state_test {

// Writes one setting straight to the session's store, past any Preferences object. QVERIFY returns
// only from this helper: when the key refuses the value, the empty optional is not dereferenced,
// but the calling test still runs on with the old value.
void putSetting(const char* name, const SettingValue& value)
{
    const std::optional<StoreSettingOperation> operation = SettingKey::create(QLatin1String(name)).withValue(value);
    QVERIFY(operation.has_value());
    LocalAccounts::itemsOf(SettingsStorageCalls::write(sessionStore(), {*operation}));
}

// Waits for the load to finish, so a state built on the result starts from the stored values. The
// states take the object by reference, so the caller keeps the returned pointer in a variable
// declared before the state.
std::unique_ptr<Preferences> loadedPreferences()
{
    auto preferences = std::make_unique<Preferences>();
    awaitTask(preferences->loadThemeFromSecureStorage(sessionStore()));
    return preferences;
}

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it is filled before encoding.
    image.fill(qRgba(10, 20, 30, 100));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer needs an open device; the buffer then writes directly into bytes.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// The mail settings page's state over the preferences of a signed-in user
// of the local core.
class MailSettingsStateTest : public QObject {
    Q_OBJECT

    LocalAccounts m_accounts;

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        m_accounts.start();
        m_accounts.useProfile(QStringLiteral("mailprefs"));
        App::open(LocalAccounts::signUp(QStringLiteral("mailprefs"), QStringLiteral("Mail-Prefs-Pass")));
    }

    void textSize_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("selected");
        // The labels fit three quarters of the pixel size, rounded: 15 px gives 11.25 and so 11
        // pt, 17 px gives 12.75 and so 13 pt. A size that is not among the choices still has a
        // label, but its selection is -1.
        QTest::newRow("15 px selects 11 pt") << 15 << "11 pt" << 11;
        QTest::newRow("17 px shows 13 pt, nothing selected") << 17 << "13 pt" << -1;
        QTest::newRow("16 px") << 16 << "12 pt" << 12;
    }
    void textSize()
    {
        QFETCH(int, stored);
        QFETCH(QString, label);
        QFETCH(int, selected);
        putSetting("settings.email.default_text_size", {SettingValue::Integer{stored}});
        const auto preferences = loadedPreferences();
        MailSettingsState state(*preferences);
        QCOMPARE(state.textSizeLabel(), label);
        QCOMPARE(state.selectedTextSize(), selected);
    }

    void choicesAreStored_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("pixels");
        QTest::newRow("9 pt") << 9 << 12;
        // The way back is four thirds: 11 pt gives 14.67 and is stored as 15 px, which the
        // textSize rows read as 11 pt again.
        QTest::newRow("11 pt") << 11 << 15;
        QTest::newRow("12 pt") << 12 << 16;
    }
    void choicesAreStored()
    {
        QFETCH(int, points);
        QFETCH(int, pixels);
        const auto preferences = loadedPreferences();
        MailSettingsState state(*preferences);
        // The spy records only signals sent after it is made, so it comes before the choice.
        QSignalSpy changed(&state, &MailSettingsState::changed);
        state.chooseTextSize(points);
        QCOMPARE(preferences->getEmailTextSize(), pixels);
        QVERIFY(changed.size() > 0);
        // Read from the store as well, because the getter above would also pass if only the object
        // in memory had changed.
        QCOMPARE(storedSetting("settings.email.default_text_size").value,
                 SettingValue::Variants(SettingValue::Integer{pixels}));
        state.chooseFont(QStringLiteral("Lora"));
        QCOMPARE(state.fontName(), QStringLiteral("Lora"));
        // The chosen font also becomes the signature editor's current format, not just the name
        // shown on the page.
        QCOMPARE(state.signatureEditor()->format().font, QStringLiteral("Lora"));
        // The style is passed as an int but stored under a text name, so the stored setting does
        // not depend on the enum's numbering.
        state.chooseNumberingStyle(int(EmailNumberingStyle::lowerCaseLetterDot));
        QCOMPARE(storedSetting("settings.email.numbering_style").value,
                 SettingValue::Variants(SettingValue::String{QStringLiteral("lowercase-letter-dot")}));
    }

    // Typing a character and deleting it makes the page clean again; a
    // cleared signature stores null.
    void signatureEditing()
    {
        putSetting("settings.email.signature", {SettingValue::String{QStringLiteral("Regards")}});
        const auto preferences = loadedPreferences();
        MailSettingsState state(*preferences);
        QTextDocument document;
        // Attaching fills the document with the loaded signature, and this must not count as an
        // edit.
        state.signatureEditor()->attachDocument(&document);
        QCOMPARE(document.toPlainText(), QStringLiteral("Regards"));
        QVERIFY(!state.dirty());
        QTextCursor cursor(&document);
        // Position 7 is the end of "Regards", which has seven characters.
        cursor.setPosition(7);
        cursor.insertText(QStringLiteral("!"));
        QVERIFY(state.dirty());
        cursor.deletePreviousChar();
        // Dirty follows from comparing the content with the saved signature; a flag set by the
        // first edit would still be true here.
        QVERIFY(!state.dirty());

        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        QVERIFY(state.dirty());
        state.saveSignature();
        QVERIFY(!state.dirty());
        // Removing all text leaves no signature at all, so both the preference and the store hold
        // null and not an empty string.
        QCOMPARE(preferences->emailSignature(), std::nullopt);
        QCOMPARE(storedSetting("settings.email.signature").value, SettingValue::Variants(SettingValue::Null{}));
    }

    void emptySignatureOpensAsOneLine()
    {
        putSetting("settings.email.signature", {SettingValue::Null{}});
        const auto preferences = loadedPreferences();
        MailSettingsState state(*preferences);
        QCOMPARE(QJsonDocument(state.signatureEditor()->bodyJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"insert":"\n"}])"));
        // The editor's lone line break does not count as content, so opening the page without a
        // signature yields nothing to save.
        QCOMPARE(state.encodedSignature(), std::nullopt);
    }

    // A pasted picture over the limit shows the error; a later edit clears
    // it; three pictures of which the second is too large insert the first
    // and the third and show the error.
    void imageErrors()
    {
        const auto preferences = loadedPreferences();
        MailSettingsState state(*preferences);
        const QByteArray small = pngOf(4, 4);
        // Exactly mailImageLimit bytes are already refused, so the limit itself is outside the
        // allowed range. The bytes are no real picture, yet the error is about size and not about
        // a failed attachment.
        const MailImageRecord huge{QByteArray(mailImageLimit, 'x'), QStringLiteral("gif")};
        state.clipboardImage = [&] { return std::optional(huge); };
        // True means the clipboard held a picture, even one that is then refused; without a
        // picture the result is false.
        QVERIFY(awaitTask(state.pasteImage()));
        QCOMPARE(state.error(), MailSettingsState::SignatureError::imageLimit);
        state.signatureEditor()->insertEmoji(QStringLiteral("x"));
        QCOMPARE(state.error(), MailSettingsState::SignatureError::none);

        state.clipboardImage = [] { return std::nullopt; };
        QVERIFY(!awaitTask(state.pasteImage()));

        awaitTask(state.insertImages({MailImageRecord{small, QStringLiteral("png")}, huge,
                                      MailImageRecord{small, QStringLiteral("png")}}));
        QCOMPARE(state.error(), MailSettingsState::SignatureError::imageLimit);
        // Counts the two small pictures: the refused one between them neither stops the run nor
        // leaves an embed behind.
        QCOMPARE(state.signatureEditor()->embeds().size(), 2);
        // An empty entry stands for a picture without data, and its error replaces the size error
        // from the run before.
        awaitTask(state.insertImages({std::nullopt}));
        QCOMPARE(state.error(), MailSettingsState::SignatureError::attachFailed);
    }
};

} // namespace mail_settings_state_test

using mail_settings_state_test::MailSettingsStateTest;
MERVANTA_TEST_MAIN(MailSettingsStateTest)
#include "tst_mail_settings_state.moc"
