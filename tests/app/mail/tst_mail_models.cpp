/*
 * Checks the mail engine's value types and free functions by comparing their results with literal
 * expected values. Small builders in a helper namespace make JSON arrays, local times and
 * messages, and a stub subclass lets the abstract compose link be constructed. Two checks are
 * table-driven: Qt Test runs the slot ending in _data first, then the slot of the matching name
 * once for each row. The slots share no state, since each builds its own objects, so they can be
 * run singly or reordered.
 */
#include "app/mail/engine/mail_compose_link.h"
#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_models.h"
#include "app/mail/engine/mail_typography.h"
#include "tests/support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace mervanta;

namespace mail_models_test {

// Text that doesn't parse, or whose top level is not an array, comes back as an empty array
// instead of an error, so the literals passed in must be well formed.
QJsonArray jsonArray(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Times are wall-clock times in the machine's zone, so an expected hour has to match even where
// the clocks change between the two dates.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// The random id keeps two messages built from equal lists distinct, which the folderMails check
// depends on. Fields not set here, such as the folder, are left for the test to fill in.
MailMessage message(const QString& from, const QStringList& to, const QStringList& cc, const QStringList& bcc = {})
{
    MailMessage m;
    m.id = QUuid::createUuid();
    m.from = from;
    m.to = to;
    m.cc = cc;
    m.bcc = bcc;
    return m;
}

// A link whose editing operations record nothing: the base's own behaviour.
class PlainComposeLink : public MailComposeLink {
public:
    void editFields(const QStringList&, const QStringList&, const QStringList&, const QString&, const void*) override {}
    void editBody(const QJsonArray&, int, const void*) override {}
    void resync() override {}
    void discard() override {}
    void close() override {}
    // The co_return is what turns this body into a coroutine; with empty braces the function would
    // end without returning a Task.
    QCoro::Task<void> attach(QStringList) override { co_return; }
    QCoro::Task<void> removeAttachment(MailAttachment) override { co_return; }
    void openAttachment(const MailAttachment&) override {}
    QCoro::Task<bool> send(QString) override { co_return false; }
    QCoro::Task<std::optional<QStringList>> pickRecipients(std::shared_ptr<MailPickerContext>, QStringList) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<QList<MailSuggestion>> suggestions(QString, QStringList) override { co_return {}; }
    QCoro::Task<QStringList> expandGroup(MailSuggestion) override { co_return {}; }
    // Sets the base's closed flag directly, because the close() override above leaves it alone.
    // composeLinkErrors needs this to reach the closed state.
    void closeLink() { m_closed = true; }
};

} // namespace mail_models_test

class MailModelsTest : public QObject {
    Q_OBJECT

private slots:
    // The range travels as an int and is cast back in the test, so the enum needs no meta-type
    // registration. The current time is a column too, which keeps the rows independent of the real
    // clock.
    void dateRangeSince_data()
    {
        using mail_models_test::local;
        QTest::addColumn<int>("range");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("since");
        // One month before 31 March would be 31 February, so the day is clamped to 28 and does not
        // spill over into March.
        QTest::newRow("month1 on 31 March: last day of February")
            << int(MailDateRange::month1) << local(2026, 3, 31, 10, 0) << local(2026, 2, 28, 10, 0);
        QTest::newRow("month1 on 31 March of a leap year")
            << int(MailDateRange::month1) << local(2028, 3, 31, 10, 0) << local(2028, 2, 29, 10, 0);
        QTest::newRow("day1 on 31 March") << int(MailDateRange::day1) << local(2026, 3, 31, 10, 0)
                                          << local(2026, 3, 30, 10, 0);
        QTest::newRow("day1 on 1 March rolls into February")
            << int(MailDateRange::day1) << local(2026, 3, 1, 10, 0) << local(2026, 2, 28, 10, 0);
        // August less six is February, so day 31 is clamped here as well, while the 9:15 time is
        // kept.
        QTest::newRow("months6 on 31 August") << int(MailDateRange::months6) << local(2026, 8, 31, 9, 15)
                                              << local(2026, 2, 28, 9, 15);
        QTest::newRow("months6 on 31 August of a leap year")
            << int(MailDateRange::months6) << local(2028, 8, 31, 9, 15) << local(2028, 2, 29, 9, 15);
        QTest::newRow("month1 in January rolls into the previous year")
            << int(MailDateRange::month1) << local(2026, 1, 15, 8, 0) << local(2025, 12, 15, 8, 0);
        // Seven days before 3 March is 24 February in a 28-day month. The time stays 23:59, so the
        // range begins at that minute and not at midnight.
        QTest::newRow("week1 across a month") << int(MailDateRange::week1) << local(2026, 3, 3, 23, 59)
                                              << local(2026, 2, 24, 23, 59);
        // 2027 has no 29 February, so going back a year clamps to the 28th.
        QTest::newRow("year1 on 29 February") << int(MailDateRange::year1) << local(2028, 2, 29, 12, 0)
                                              << local(2027, 2, 28, 12, 0);
    }

    void dateRangeSince()
    {
        QFETCH(int, range);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, since);
        QCOMPARE(MailDateRangeExtension::since(MailDateRange(range), now), since);
    }

    void fontSizesAndPointConversion()
    {
        const QList<MailMenuEntry> sizes = mailFontSizes(QStringLiteral("Reset size"));
        // Fourteen point sizes plus the reset entry, which comes last.
        QCOMPARE(sizes.size(), 15);
        // The value is the pixel size as text: 8 * 96 / 72 = 10.666... It is left unrounded,
        // unlike the whole pixels of mailPointsToPixels.
        QCOMPARE(sizes[0], (MailMenuEntry{QStringLiteral("8 pt"), QStringLiteral("10.666666666666666")}));
        // A whole result keeps its ".0", and since the entries compare as strings, "12" would fail
        // here.
        QCOMPARE(sizes[1], (MailMenuEntry{QStringLiteral("9 pt"), QStringLiteral("12.0")}));
        QCOMPARE(sizes[2], (MailMenuEntry{QStringLiteral("10 pt"), QStringLiteral("13.333333333333334")}));
        QCOMPARE(sizes[13], (MailMenuEntry{QStringLiteral("72 pt"), QStringLiteral("96.0")}));
        QCOMPARE(sizes[14], (MailMenuEntry{QStringLiteral("Reset size"), QStringLiteral("0")}));
        // Rounding to whole pixels must not lose the point size: 11 pt becomes 14.67, rounded to
        // 15 px, and 15 px gives 11.25, rounded back to 11. Indexing by indexOf also requires the
        // menu to list the sizes in the same order as mailFontPointSizes.
        for (int points : mailFontPointSizes()) {
            QCOMPARE(mailPixelsToPoints(mailPointsToPixels(points)), points);
            // Each value reads back as the same double.
            const QString value = sizes[mailFontPointSizes().indexOf(points)].value;
            QCOMPARE(value.toDouble(), points * 96.0 / 72.0);
        }
        QCOMPARE(mailPointsToPixels(12), 16);
        QCOMPARE(mailPointsToPixels(11), 15);
        // 14 * 72 / 96 is 10.5 and must give 11, so halves round up; truncating or rounding halves
        // to even would both give 10.
        QCOMPARE(mailPixelsToPoints(14), 11);
        QCOMPARE(mailPixelsToPoints(10), 8);
        const QList<MailMenuEntry> families = mailFontFamilies(QStringLiteral("Reset font"));
        // Ten families plus the reset entry, whose value is the word "Clear" where the size menu
        // uses "0".
        QCOMPARE(families.size(), 11);
        QCOMPARE(families[2], (MailMenuEntry{QStringLiteral("Open Sans"), QStringLiteral("Open Sans")}));
        QCOMPARE(families.last(), (MailMenuEntry{QStringLiteral("Reset font"), QStringLiteral("Clear")}));
    }

    void formatJsonAndNames()
    {
        for (auto bullet : {EmailBulletStyle::disc, EmailBulletStyle::circle, EmailBulletStyle::square}) {
            for (auto numbering : {EmailNumberingStyle::numberDot, EmailNumberingStyle::numberBracket,
                                   EmailNumberingStyle::lowerCaseLetterDot, EmailNumberingStyle::upperCaseLetterDot}) {
                // The font and pixel size differ from the standard Roboto and 16, so a field lost
                // on the way through JSON can't be hidden by a default.
                const MailFormat format{QStringLiteral("Lora"), 21, bullet, numbering};
                QCOMPARE(mailFormatFromJson(mailFormatJson(format)), format);
            }
        }
        const QJsonObject json = mailFormatJson(MailFormat::standard());
        QCOMPARE(json.value("font").toString(), QStringLiteral("Roboto"));
        QCOMPARE(json.value("pixels").toInt(), 16);
        QCOMPARE(json.value("bullet").toString(), QStringLiteral("circle"));
        QCOMPARE(json.value("numbering").toString(), QStringLiteral("number-dot"));
        // Names compare exactly.
        const MailFormat odd = mailFormatFromJson(
            QJsonObject{{"font", "X"}, {"pixels", 12}, {"bullet", "Disc"}, {"numbering", ""}});
        // "Disc" with a capital matches no bullet name and the empty string no numbering name;
        // each falls back to its standard value and the parse still succeeds.
        QCOMPARE(odd.bullet, EmailBulletStyle::circle);
        QCOMPARE(odd.numbering, EmailNumberingStyle::numberDot);
        // A stored default that is not one of the ten families gives Roboto.
        QCOMPARE(MailFormat::fromPreferences(QStringLiteral("Comic Sans"), 14, EmailBulletStyle::disc,
                                             EmailNumberingStyle::numberBracket)
                     .font,
                 QStringLiteral("Roboto"));
        QCOMPARE(MailFormat::fromPreferences(QStringLiteral("Lato"), 14, EmailBulletStyle::disc,
                                             EmailNumberingStyle::numberBracket),
                 (MailFormat{QStringLiteral("Lato"), 14, EmailBulletStyle::disc, EmailNumberingStyle::numberBracket}));
    }

    void signatureAndComposeBody_data()
    {
        // The column is a QVariant so that an invalid one can stand for a missing signature, which
        // is a different input from blank text.
        QTest::addColumn<QVariant>("signature");
        QTest::addColumn<bool>("autoAdd");
        QTest::addColumn<QByteArray>("body");
        // An empty body still holds one newline insert; it is not an empty array.
        const QByteArray empty = R"([{"insert":"\n"}])";
        QTest::newRow("no signature") << QVariant() << true << empty;
        QTest::newRow("blank signature") << QVariant(QStringLiteral("  \n \n")) << true << empty;
        QTest::newRow("empty array") << QVariant(QStringLiteral("[]")) << true << empty;
        QTest::newRow("auto-add off") << QVariant(QStringLiteral("Regards")) << false << empty;
        // Trailing white space is cut and a single newline added, so "Regards  \n" ends up as
        // "Regards\n", below an insert of two newlines.
        QTest::newRow("plain text") << QVariant(QStringLiteral("Regards  \n")) << true
                                    << QByteArray(R"([{"insert":"\n\n"},{"insert":"Regards\n"}])");
        QTest::newRow("object is plain text") << QVariant(QStringLiteral("{\"a\":1}")) << true
                                              << QByteArray(R"([{"insert":"\n\n"},{"insert":"{\u0022a\u0022:1}\n"}])");
        QTest::newRow("number is plain text") << QVariant(QStringLiteral("42")) << true
                                              << QByteArray(R"([{"insert":"\n\n"},{"insert":"42\n"}])");
        // The insert holds no text, so judging emptiness by text alone would drop this signature.
        // The array is appended as it stands, with no newline after it.
        QTest::newRow("image only is not empty")
            << QVariant(QStringLiteral(R"([{"insert":{"image":"data:image/png;base64,AA"}}])")) << true
            << QByteArray(R"([{"insert":"\n\n"},{"insert":{"image":"data:image/png;base64,AA"}}])");
    }

    void signatureAndComposeBody()
    {
        QFETCH(QVariant, signature);
        QFETCH(bool, autoAdd);
        QFETCH(QByteArray, body);
        const std::optional<QString> text = signature.isValid() ? std::optional(signature.toString()) : std::nullopt;
        QCOMPARE(mailComposeBody(text, autoAdd), QJsonDocument::fromJson(body).array());
    }

    void bodyTextAndContent()
    {
        using mail_models_test::jsonArray;
        QCOMPARE(mailPlainBody(QString()), jsonArray(R"([{"insert":"\n"}])"));
        // String inserts are joined, the image is skipped and the result trimmed at both ends: "
        // a" and "b \n" give "ab".
        QCOMPARE(mailBodyText(jsonArray(R"([{"insert":" a"},{"insert":{"image":"x"}},{"insert":"b \n"}])")),
                 QStringLiteral("ab"));
        QVERIFY(mailBodyEmpty({}));
        QVERIFY(!mailBodyEmpty(jsonArray(R"([{"insert":{"divider":"hr"}}])")));
        MailDraft draft;
        draft.body = jsonArray(R"([{"insert":{"image":"data:image/png;base64,AA"}},{"insert":"\n"}])");
        // An image with a bare newline doesn't count as content for a draft, though a divider is
        // enough to make mailBodyEmpty false above. One bcc address then tips the answer.
        QVERIFY(!draft.hasContent());
        draft.bcc = QStringList{QStringLiteral("c@x")};
        QVERIFY(draft.hasContent());
        // Commas and semicolons both separate. The pieces are " a@x ", "", " ", "b@y" and "";
        // after trimming, the blank ones are dropped.
        QCOMPARE(mailAddressList(QStringLiteral(" a@x ,; ,b@y;")), (QStringList{"a@x", "b@y"}));
    }

    void replyListsLeaveOutTheUser()
    {
        using mail_models_test::message;
        const QString me = QStringLiteral("me@x");
        // The overlaps are deliberate: bob is both sender and recipient, carol is in both lists,
        // dave appears twice in cc, and the user is in each list.
        const MailMessage received = message("bob", {"me@x", "carol", "bob"}, {"carol", "dave", "me@x", "dave"});
        QCOMPARE(received.replyTo(me), QStringList{"bob"});
        // The sender comes first, followed by the to list without the user and without bob's
        // second entry.
        QCOMPARE(received.replyAllTo(me), (QStringList{"bob", "carol"}));
        // Carol is left out because she is already among the reply-all recipients, so nobody is
        // addressed twice.
        QCOMPARE(received.replyAllCc(me), QStringList{"dave"});
        QCOMPARE(received.callParticipants(me), (QStringList{"bob", "carol", "dave"}));
        // Bcc names show only when the user sent the message; bob sent this one, so eve stays
        // hidden. The last message check below covers the other case.
        QVERIFY(message("bob", {}, {}, {"eve"}).visibleBcc(me).isEmpty());
        const MailMessage sentToNobody = message(me, {}, {});
        QVERIFY(sentToNobody.replyTo(me).isEmpty());
        // Replying to one's own message goes to its recipients, not to oneself, and with an empty
        // to list the cc list is used.
        QCOMPARE(message(me, {}, {"carol"}, {}).replyTo(me), QStringList{"carol"});
        QCOMPARE(message(me, {}, {}, {"eve"}).visibleBcc(me), QStringList{"eve"});

        MailConversation conversation;
        conversation.folder = EmailFolder{EmailFolder::Inbox{}};
        conversation.messages = {message(me, {me}, {}), message(me, {}, {me})};
        QVERIFY(conversation.participants(me).isEmpty());
        conversation.messages[0].folder = EmailFolder{EmailFolder::Inbox{}};
        conversation.messages[1].folder = EmailFolder{EmailFolder::Sent{}};
        // Only messages whose own folder equals the conversation's are returned, so the one in
        // Sent is left out.
        QCOMPARE(conversation.folderMails(), QList<QUuid>{conversation.messages[0].id});
    }

    void folderRules()
    {
        const EmailFolder drafts{EmailFolder::Draft{}};
        const EmailFolder outbox{EmailFolder::Outbox{}};
        const EmailFolder inbox{EmailFolder::Inbox{}};
        const EmailFolder mine{EmailFolder::Other{QStringLiteral("Trips")}};
        QVERIFY(!MailFolder::movable(drafts));
        // The outbox stays ungrouped even with the flag on, while the inbox follows the flag.
        QVERIFY(!MailFolder::grouped(outbox, true));
        QVERIFY(MailFolder::grouped(inbox, true));
        QVERIFY(!MailFolder::grouped(inbox, false));
        QVERIFY(!MailFolder::tag(inbox));
        QCOMPARE(MailFolder::tag(mine), (EmailFolderTag{EmailFolderTag::Other{QStringLiteral("Trips")}}));
        QCOMPARE(QByteArray(MailFolder::labelKey(EmailFolder{EmailFolder::Archived{}})), "mailFolderArchive");
        QCOMPARE(MailSortExtension::defaultAscending(MailSort::from), true);
        QCOMPARE(MailSortExtension::defaultAscending(MailSort::date), false);
        QCOMPARE(QByteArray(MailSortExtension::orderLabelKey(MailSort::attachments, false)),
                 "mailSortWithAttachmentsFirst");
    }

    void suggestionAndAttachmentJson()
    {
        MailSuggestion suggestion{"alice", "alice", "Alice", std::nullopt, false, {"alice", "alice@x"}};
        // fromJson returns an optional, so this fails both when parsing is refused and when a
        // field differs.
        QCOMPARE(MailSuggestion::fromJson(suggestion.toJson()), suggestion);
        QJsonObject missing = suggestion.toJson();
        missing.remove("group");
        // One absent key rejects the whole object; no default is filled in. A value of the wrong
        // type, as below, does the same.
        QVERIFY(!MailSuggestion::fromJson(missing));
        QJsonObject mistyped = suggestion.toJson();
        mistyped.insert("nickname", 3);
        QVERIFY(!MailSuggestion::fromJson(mistyped));

        // The declared type is generic, so only the file name can mark this as an image, and its
        // extension has to match regardless of case.
        const MailAttachment attachment{"a.PNG", "application/octet-stream", QUuid::createUuid(), 2, 1234};
        QVERIFY(attachment.isImage());
        QCOMPARE(mailAttachmentFromJson(mailAttachmentJson(attachment)), attachment);
    }

    void composeLinkEdits()
    {
        mail_models_test::PlainComposeLink link;
        QVERIFY(link.saved());
        QVERIFY(!link.busy());
        QCOMPARE(link.body(), mail_models_test::jsonArray(R"([{"insert":"\n"}])"));
        QList<bool> delivered;
        QObject::connect(&link, &MailComposeLink::edited,
                         [&](const MailComposeEdit& edit) { delivered.append(edit.fields); });
        // The second member is the fields flag that the listener records, hence the single true
        // expected below.
        link.emitEdit({nullptr, true, std::nullopt, std::nullopt, false});
        // Delivered at once, inside the call.
        QCOMPARE(delivered, QList<bool>{true});
        link.closeEdits();
        // Once edits are closed, an emitted edit is dropped without a signal, so the count stays
        // at one.
        link.emitEdit({nullptr, false, std::nullopt, std::nullopt, true});
        QCOMPARE(delivered.size(), 1);
    }

    // An error is shown until cleared; listeners hear of changes only, and
    // a closed link shows nothing new.
    void composeLinkErrors()
    {
        mail_models_test::PlainComposeLink link;
        QCOMPARE(link.error(), std::nullopt);
        int changes = 0;
        QObject::connect(&link, &MailComposeLink::changed, [&] { ++changes; });
        link.setError(MailComposeError::attachFailed);
        // Setting the same error again is not a change, so the counter stays at 1; clearing it
        // later does count and brings it to 2.
        link.setError(MailComposeError::attachFailed);
        QCOMPARE(link.error(), std::optional(MailComposeError::attachFailed));
        QCOMPARE(changes, 1);
        link.setError(std::nullopt);
        QCOMPARE(link.error(), std::nullopt);
        QCOMPARE(changes, 2);
        link.closeLink();
        // After closing, the new error is neither stored nor signalled, so both the value and the
        // count stay as they were.
        link.setError(MailComposeError::saveFailed);
        QCOMPARE(link.error(), std::nullopt);
        QCOMPARE(changes, 2);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// class definition, for the test to link.
MERVANTA_TEST_GUILESS_MAIN(MailModelsTest)
#include "tst_mail_models.moc"
