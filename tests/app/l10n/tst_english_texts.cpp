// Exact English texts (a sample of every message group, with the ellipsis
// U+2026, the em dash U+2014, quotes and line breaks) and how messages insert
// their arguments.

#include <QtTest>

#include <functional>

#include "app_localizations.h"
#include "app_localizations_en.h"
#include "tests/support/test_registry.h"

using namespace mervanta;

using Getter = std::function<QString(const AppLocalizations &)>;
// Registers the std::function type with Qt's meta-type system, through which Qt Test stores a
// table cell by type and hands it back. This lets a row carry a piece of code to run instead of a
// finished string.
Q_DECLARE_METATYPE(Getter)

class TestEnglishTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this table by the _data suffix and runs text() once per row it adds, so the
    // two names have to change together.
    void text_data();
    void text();
    // Covers all supported languages in one function without a data table, so the first mismatch
    // ends the run through the languages. The failure text therefore has to name the language.
    void productNameArgumentIsIgnoredInEveryClass();
    // Looks at where the returned characters live rather than at what they say. The exact wording
    // is left to text().
    void plainEntriesReturnTheirConstantWithoutCopying();
};

// The expression is wrapped in a lambda and runs later, inside text(), not while the table is
// built. It has to reach the catalogue through the parameter name l, since the lambda captures
// nothing. The expected text is a char16_t literal read up to its terminating null, so a null
// character inside it would cut the comparison short.
#define ROW(name, expr, expected) \
    QTest::newRow(name) << Getter([](const AppLocalizations &l) { return expr; }) << QString::fromUtf16(expected)

// Row names are the labels shown on failure. Where a message has several rows, the label adds the
// count or the kind of argument, so that a failing case can be told from its neighbours.
void TestEnglishTexts::text_data()
{
    // The column names and types must match the QFETCH calls in text(), and the values are
    // streamed in this order by ROW: the getter first, then the expected string.
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QString>("expected");

    // First message group.
    ROW("defaultServer", l.defaultServer(), u"Use Default Server");
    // Three full stops here, while mailAttachingFiles and mailMoveTo expect the single character
    // U+2026. The comparison is exact, so exchanging one for the other in a text fails its row.
    ROW("typeAMessage", l.typeAMessage(), u"Type a message...");
    ROW("noGroupParticipants", l.noGroupParticipants(), u"No participants have been selected yet ...");
    ROW("cryptoLevelCnsa", l.cryptoLevelCnsa(), u"E2EE + PQP");
    ROW("mailDraftTag", l.mailDraftTag(), u"[Draft]");
    ROW("invalidFormat", l.invalidFormat(), u"Must be in format domain:port (e.g. stun.example.com:3478)");
    ROW("usernameMaxLength 1", l.usernameMaxLength(1), u"Username can't be longer than 1 characters");
    ROW("usernameMinLength", l.usernameMinLength(3), u"Username must be at least 3 characters");
    // The order of the arguments differs from the order in the sentence: the group comes first in
    // the call but last in the text. Two different names make a swap visible, as it would read
    // "Remove Team from Ann?".
    ROW("removeFromGroupAreYouSure", l.removeFromGroupAreYouSure(u"Team"_qs, u"Ann"_qs), u"Remove Ann from Team?");
    // The argument is itself an entry of the same catalogue, so this row depends on two texts:
    // changing either the sentence or the CC label makes it fail.
    ROW("mailAddRecipientsTo", l.mailAddRecipientsTo(l.mailCc()), u"Add to CC");
    // The counts 1, 1000 and 0 cover three cases: 1 takes the singular "conversation", 1000 takes
    // the plural and shows no thousands separator, and 0 takes the plural in English.
    ROW("mailDeletePermanentlyDescription 1", l.mailDeletePermanentlyDescription(1),
        u"Permanently delete 1 conversation from this device? This cannot be undone.");
    ROW("mailDeletePermanentlyDescription 1000", l.mailDeletePermanentlyDescription(1000),
        u"Permanently delete 1000 conversations from this device? This cannot be undone.");
    ROW("mailDeletePermanentlyDescription 0", l.mailDeletePermanentlyDescription(0),
        u"Permanently delete 0 conversations from this device? This cannot be undone.");
    // Second message group.
    ROW("acceptLicenseAgreement_start", l.acceptLicenseAgreement_start(), u"Accept the");
    ROW("acceptLicenseAgreement_end", l.acceptLicenseAgreement_end(), u"to continue.");
    ROW("incorrectPIN 1", l.incorrectPIN(1), u"Incorrect PIN. You have 1 attempts left.");
    ROW("deleteMessagesTitle 2", l.deleteMessagesTitle(2), u"Delete 2 messages");
    ROW("compressing", l.compressing(), u"Compressing...");
    // The done count comes first and the total second. Unequal numbers show the order, since
    // swapped arguments would give "3 of 1".
    ROW("mailAttachingFiles", l.mailAttachingFiles(1, 3), u"Attaching files (1 of 3)\u2026");
    // Quotes inside the folder name are inserted as they are, neither escaped nor changed, so the
    // result holds nested quotes of the same kind.
    ROW("mailRemoveFolderTitle", l.mailRemoveFolderTitle(u"My \"old\" mail"_qs), u"Delete \"My \"old\" mail\"?");
    // A null QString is inserted as empty text and the surrounding quotes stay, giving a pair of
    // quotes with nothing between them.
    ROW("mailRemoveFolderTitle empty", l.mailRemoveFolderTitle(QString()), u"Delete \"\"?");
    ROW("mailReplyQuoteHeader", l.mailReplyQuoteHeader(u"1 May 2024, 10:00"_qs, u"Bo"_qs),
        u"On 1 May 2024, 10:00, Bo wrote:");
    ROW("mailMessageCount 1", l.mailMessageCount(1), u"1 message");
    ROW("mailMessageCount 2", l.mailMessageCount(2), u"2 messages");
    ROW("mailNumberingUpperLetterDot", l.mailNumberingUpperLetterDot(), u"A. B. C.");
    ROW("timeoutTooLong", l.timeoutTooLong(), u"Timeout cannot exceed 1 hour (3600 seconds)");
    // Shell and common.
    ROW("search", l.search(), u"Search...");
    ROW("systemTrayOpen", l.systemTrayOpen(), u"Open");
    ROW("contactSharedSummary empty", l.contactSharedSummary(QString()), u"Contact ()");
    // Hebrew text with its own brackets goes in unchanged. The doubled brackets are expected, one
    // pair from the message and one from the argument, and no direction marks are added around the
    // name.
    ROW("contactSharedSummary rtl", l.contactSharedSummary(u"(\u05d3\u05e0\u05d4)"_qs), u"Contact ((\u05d3\u05e0\u05d4))");
    ROW("exportAttachmentNoticeShort", l.exportAttachmentNoticeShort(),
        u"Please be aware that the exported file will not be encrypted and should be handled with care.");
    // Onboarding and sign-in.
    ROW("onboardingTagline", l.onboardingTagline(), u"Quantum-Safe\nSecure Communications");
    ROW("signUpEmailVerification", l.signUpEmailVerification(),
        u"A verification email will be sent. You can use the app immediately - no need to wait for verification.");
    ROW("errorMessage empty", l.errorMessage(QString()), u"An error occurred: ");
    ROW("portOutOfRange", l.portOutOfRange(), u"Port must be between 1-65535");
    // Conversation and chat.
    ROW("readMore", l.readMore(), u"Read more ...");
    ROW("member_left_group unknown", l.member_left_group(u"unknown"_qs), u"unknown left the group");
    // The leading space belongs to the message and stays when the name is empty, so the text is
    // not trimmed.
    ROW("member_left_group empty", l.member_left_group(QString()), u" left the group");
    ROW("timeLeft", l.timeLeft(u"00:05"_qs), u"00:05 left");
    // Together with the next row this pins both sides of the English plural choice: 0 reads
    // "reactions" and 1 reads "reaction".
    ROW("reactionCount 0", l.reactionCount(0), u"0 reactions");
    ROW("reactionCount 1", l.reactionCount(1), u"1 reaction");
    ROW("hd", l.hd(), u"Send pictures and movies in high res");
    // Calls.
    ROW("incomingVideo", l.incomingVideo(), u"Incoming Video Call ...");
    ROW("touchToReturnTo call", l.touchToReturnTo(l.callLC()), u"Touch to return to call");
    // The trailing space is part of the expected text; an editor or tool that strips it from the
    // source would break this row.
    ROW("touchToReturnTo empty", l.touchToReturnTo(QString()), u"Touch to return to ");
    ROW("participantCount 1", l.participantCount(1), u"1 participant");
    ROW("participantCount 3", l.participantCount(3), u"3 participants");
    // Contacts, groups and profiles.
    ROW("profileSaveUsernameMessage", l.profileSaveUsernameMessage(u"Mervanta"_qs, u"alice"_qs),
        u"Are you sure you want to update your Mervanta ID to alice? This action is permanent");
    ROW("profileSaveEmailMessage empty", l.profileSaveEmailMessage(QString()),
        u"Are you sure you want to update your email alias to ? This action is permanent");
    ROW("forwardTo", l.forwardTo(), u"Forward to...");
    ROW("conversations", l.conversations(), u"Chats");
    // Mail.
    ROW("mailMoveTo", l.mailMoveTo(), u"Move to\u2026");
    ROW("mailSortBy", l.mailSortBy(l.mailSortDate()), u"Sort by: Date");
    ROW("mailSearchFolder empty", l.mailSearchFolder(QString()), u"Search ");
    // The label wraps another entry's text and adds the colon itself. The next row shows that the
    // colon remains when the label is empty.
    ROW("mailFieldLabel To", l.mailFieldLabel(l.mailTo()), u"TO:");
    ROW("mailFieldLabel empty", l.mailFieldLabel(QString()), u":");
    ROW("mailSelectedCount 1", l.mailSelectedCount(1), u"1 selected");
    ROW("mailPermanentlyDeleted 12", l.mailPermanentlyDeleted(12), u"12 conversations permanently deleted");
    ROW("mailMessagesPermanentlyDeleted 1", l.mailMessagesPermanentlyDeleted(1), u"1 message permanently deleted");
    // A four-digit count would show a grouping mark if numbers were formatted for the locale. The
    // expected text is "1234 messages", not "1,234 messages".
    ROW("mailMessageCount 1234", l.mailMessageCount(1234), u"1234 messages");
    ROW("mailNoSubject", l.mailNoSubject(), u"(No subject)");
    // Session service and language names.
    ROW("systemLanguageWithLanguage", l.systemLanguageWithLanguage(l.german()), u"System Language (German)");
    // The first argument is the language code in brackets and the second is the name of the
    // language used instead.
    ROW("systemLanguageWithFallback", l.systemLanguageWithFallback(u"HE"_qs, l.english()),
        u"System Language (HE): English Selected");
    ROW("authErrorMessage", l.authErrorMessage(), u"Your account was used on a different device. Please sign in again");
    ROW("chineseSimplified", l.chineseSimplified(), u"Chinese (Simplified)");
    // Text input and secure keyboard.
    ROW("secureKeyboardSpace", l.secureKeyboardSpace(), u"space");
    ROW("secureKeyboardAppLanguage empty", l.secureKeyboardAppLanguage(QString()), u"App Language ()");
    ROW("autoCorrectClearAllDescription", l.autoCorrectClearAllDescription(),
        u"All of your replacements will be removed. This can't be undone.");
    // PIN lock and permissions.
    ROW("thirtySeconds", l.thirtySeconds(), u"30 Seconds");
    ROW("fourDigits", l.fourDigits(), u"Four digit code");
    ROW("permissionRequestMediaTitle", l.permissionRequestMediaTitle(), u"Photos & Videos");
    // Settings.
    ROW("notifications", l.notifications(), u"Notifications & Sounds");
    ROW("localNetwork", l.localNetwork(), u"Local Network (Direct IP)");
    ROW("dragDropConfirmation", l.dragDropConfirmation(), u"Drag-n-drop Confirmation");
    ROW("wifiOnly", l.wifiOnly(), u"WiFi only");
    ROW("turnLabel", l.turnLabel(), u"e.g. turn.example.com:port");
    ROW("stunLabel", l.stunLabel(), u"e.g. stun.example.com:port");
    // Problem report, export, update and about.
    ROW("signOutClearDataConfirmation", l.signOutClearDataConfirmation(),
        u"This action is irreversible and will delete all your messages, attachments, conversations and contacts. "
        u"It's advisable to export a backup of your contacts and conversations before performing this action."
        u"\n\nAre you sure you want to delete your data?");
    // The entry supplies just the prefix "v" and the caller appends the number, so no space may
    // creep into the text: "v" followed by "5.1.0" gives "v5.1.0".
    ROW("version", l.version() + QStringLiteral("5.1.0"), u"v5.1.0");
    // With an empty path the spaces on both sides of the gap remain, hence the double space
    // between "from" and "to".
    ROW("attachmentExportMoveDescription empty", l.attachmentExportMoveDescription(QString()),
        u"Do you want to move all files from  to the new export folder? Files with the same name will be overwritten.");
    // In the C++ source the backslash is doubled, so the real path holds a single one. The row
    // shows that the inserted path is not treated as an escape sequence.
    ROW("attachmentExportMoveDescription backslashes", l.attachmentExportMoveDescription(u"C:\\My Files"_qs),
        u"Do you want to move all files from C:\\My Files to the new export folder? Files with the same name will be overwritten.");
    ROW("attachmentExportMoveProgress 1 1", l.attachmentExportMoveProgress(1, 1), u"Moving 1 of 1 files");
    ROW("attachmentExportMoveProgress 12 1500", l.attachmentExportMoveProgress(12, 1500), u"Moving 12 of 1500 files");
    ROW("errorPrivacyPolicy", l.errorPrivacyPolicy(u"https://mervanta.example"_qs),
        u"There was an error opening the privacy policy page. Please go to https://mervanta.example for more information");
    ROW("feedbackSubmissionFailed", l.feedbackSubmissionFailed(), u"Feedback submitted failed!");
    // Calendar.
    ROW("calendarMoreEvents 1", l.calendarMoreEvents(1), u"+1 more");
    ROW("calendarMoreEvents 1234", l.calendarMoreEvents(1234), u"+1234 more");
    ROW("calendarSave", l.calendarSave(), u"Save");
    // Security information.
    ROW("cryptoExplanationEncryptionBadgePrimary", l.cryptoExplanationEncryptionBadgePrimary(),
        u"Dual Algorithm \u2014 AES + ChaCha20");
    ROW("cryptoExplanationEncryptionKeyStrength", l.cryptoExplanationEncryptionKeyStrength(),
        u"bit equivalent key strength \u2014 exceeding standards for Top Secret communications.");
    // Adjacent literals are joined by the compiler into one string, so the space at the end of a
    // piece is what separates the words across the break.
    ROW("cryptoExplanationPQHarvest", l.cryptoExplanationPQHarvest(),
        u"Mervanta's classical cryptography is reinforced with an outer envelope of Post-Quantum Protection. "
        u"This ensures your communications remain secure against future quantum computing threats, including "
        u"\"harvest now, decrypt later\" attacks.");
    ROW("aboutKeyExchangeResponseDescription", l.aboutKeyExchangeResponseDescription(),
        u"The server validates your key request and responds with its own public key. Both parties now hold the "
        u"information needed to derive a shared secret - without that secret ever being transmitted.");
    ROW("cryptoExplanationTlsSrtp", l.cryptoExplanationTlsSrtp(), u"SRTP \u2014 Voice & Video");
    // Entries whose names are C++ keywords carry a trailing underscore.
    ROW("delete", l.delete_(), u"Delete");
    ROW("export", l.export_(), u"Export");
    ROW("or", l.or_(), u"OR");
    ROW("auto", l.auto_(), u"Auto");
}

// Creates the English class directly instead of asking lookupAppLocalizations, so a result here
// does not depend on how a locale is matched to a class.
void TestEnglishTexts::text()
{
    QFETCH(Getter, get);
    QFETCH(QString, expected);
    const AppLocalizationsEn en;
    // Confirms the language the object reports before its text is compared, so a wrong class shows
    // up as such and not as a wording difference.
    QCOMPARE(en.localeName(), QStringLiteral("en"));
    QCOMPARE(get(en), expected);
}

// Some messages take a product name but keep fixed wording. For each language the test takes the
// text for the first name as reference and requires the same text for the others.
void TestEnglishTexts::productNameArgumentIsIgnoredInEveryClass()
{
    // An ordinary name, a null string and a name that looks like a placeholder. If the argument
    // were inserted, the null string would leave a gap and the last would put braces in the text.
    const QStringList names{QStringLiteral("Mervanta"), QString(), QStringLiteral("Other {name}")};
    for (const AppLocale &locale : AppLocalizations::supportedLocales()) {
        const auto l = lookupAppLocalizations(locale);
        const QString where = l->localeName();
        // The lambdas hold l by reference, so the array is rebuilt for each language and must not
        // outlive the loop body. profileSaveUsernameMessage also takes a user name, which is fixed
        // to "alice" so that just the product name varies.
        const std::function<QString(const QString &)> messages[] = {
            [&](const QString &n) { return l->welcomeToApp(n); },
            [&](const QString &n) { return l->mailNotInDirectory(n); },
            [&](const QString &n) { return l->signUpUsernameTitle(n); },
            [&](const QString &n) { return l->signUpUsernameSubtitle(n); },
            [&](const QString &n) { return l->profileId(n); },
            [&](const QString &n) { return l->profileSaveUsernameTitle(n); },
            [&](const QString &n) { return l->profileSaveUsernameMessage(n, QStringLiteral("alice")); },
            [&](const QString &n) { return l->aboutKeyExchangeRequestDescription(n); },
        };
        for (const auto &message : messages) {
            const QString reference = message(names.first());
            // Equal results alone would also be met by a text that lost the product name for all
            // inputs, so the English texts must contain it as well. Other languages are held to
            // equality.
            if (where == u"en")
                QVERIFY2(reference.contains(u"Mervanta"), qPrintable(reference));
            for (const QString &n : names)
                QVERIFY2(message(n) == reference, qPrintable(where + QStringLiteral(": ") + message(n)));
        }
    }
}

// Guards the cost of reading a plain entry, as no allocation is needed when the string refers to
// constant data.
void TestEnglishTexts::plainEntriesReturnTheirConstantWithoutCopying()
{
    // Two reads of a plain entry share the same characters: the text is the
    // constant itself, not a fresh copy.
    for (const AppLocale &locale : AppLocalizations::supportedLocales()) {
        const auto l = lookupAppLocalizations(locale);
        // Both temporaries live until the comparison ends, so two separate heap copies would have
        // different addresses. Equal pointers therefore mean shared characters.
        QCOMPARE(l->cancel().constData(), l->cancel().constData());
        QCOMPARE(l->signOutClearDataConfirmation().constData(), l->signOutClearDataConfirmation().constData());
        // A string that had just been allocated for this call would be the sole owner of its data
        // and count as detached. One that refers to constant data does not.
        QVERIFY(!l->cancel().isDetached());
    }
}

// The moc include after this is needed because the Q_OBJECT class is declared in a source file and
// not in a header.
MERVANTA_TEST_GUILESS_MAIN(TestEnglishTexts)
#include "tst_english_texts.moc"
