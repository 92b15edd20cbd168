/*
 * Checks the path from stored mails to what a mail list shows. Mails built by mail() go through
 * mailThreadRows or mailSingleRows, which turn them into MailConversation rows using the names a
 * MailDirectory knows; mailList then filters and sorts those rows, and mailFindRow looks one up by
 * id text. The last cases run mailSendCheck on a draft. The tests share helpers but no state: a
 * test that needs a directory builds its own, so their order does not matter. Slots ending in
 * _data fill the table that the slot of the same name reads with QFETCH.
 */
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_rows.h"
#include "tests/support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace mervanta;

namespace mail_rows_test {

const EmailFolder inbox{EmailFolder::Inbox{}};
const EmailFolder sent{EmailFolder::Sent{}};

// The number fills the first field of the UUID, so id texts sort as the numbers do: userId(2)
// comes before userId(3). Directory registers 1 to 3; the tests use 9 as a sender nobody knows.
Uid userId(int n)
{
    return Uid(QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

// The two ones after the number keep a mail's id apart from the user id of the same number.
// Threads use numbers above 1000 (thread 1 is mailId(1001)), so mail numbers must stay below that.
QUuid mailId(int n)
{
    return QUuid(uint(n), 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Ann is the user; Bob and Carol are contacts.
struct Directory {
    MailDirectory directory;
    Directory()
    {
        directory.uidText = [](const Uid& id) { return id.value().toString(QUuid::WithoutBraces); };
        // The alias "ann" and the display name "Ann" differ in case, which lets a test tell which
        // of the two a message shows.
        directory.registerMe({userId(1), "ann", QStringLiteral("Ann"), std::nullopt});
        MailDirectoryContact bob;
        bob.uid = userId(2);
        bob.display = "Bob";
        bob.mainAlias = "bob";
        directory.registerContact(bob);
        MailDirectoryContact carol;
        carol.uid = userId(3);
        carol.display = "carol";
        carol.mainAlias = "carol";
        directory.registerContact(carol);
    }
};

// Builds a plain inbox mail, read, shown and not a draft; a test then changes only the fields it
// is about. Sender and thread are small numbers, turned into ids here.
Email mail(int id, int thread, int sender, int minute, const QString& subject = QStringLiteral("s"))
{
    Email e;
    e.id = mailId(id);
    // A test that builds an EmailThread by hand must give it this same id: thread 1 goes with
    // mailId(1001).
    e.threadId = mailId(1000 + thread);
    e.sender = userId(sender);
    // Ann's mails go to Bob and everybody else's go to Ann, so no mail is addressed to its own
    // sender.
    e.to = {EmailRecipient{userId(sender == 1 ? 2 : 1), EmailSentStatus::delivered}};
    // All mails fall within the same hour, so the minute alone decides which is newer. It must
    // stay below 60, or the time is invalid.
    e.date = QDateTime(QDate(2026, 5, 4), QTime(10, minute), Qt::UTC);
    e.subject = subject;
    e.folder = inbox;
    return e;
}

// Gives the subjects of the rows in list order, not their key text. A check on order therefore
// needs rows with different subjects.
QStringList keys(const QList<MailConversation>& rows)
{
    QStringList list;
    for (const MailConversation& row : rows)
        list.append(row.subject);
    return list;
}

} // namespace mail_rows_test

class MailRowsTest : public QObject {
    Q_OBJECT

private slots:
    // One thread holds a hidden mail, a draft, a sent reply and a received mail, and every
    // expected value below depends on which of the four is counted.
    void threadRows()
    {
        using namespace mail_rows_test;
        Directory d;
        // Newest first, as the core delivers them.
        Email draftReply = mail(4, 1, 1, 40);
        draftReply.draft = true;
        Email sentReply = mail(3, 1, 1, 30, "Re: a");
        sentReply.folder = sent;
        // The newest mail of the thread is hidden and unread. If it leaked into the row there
        // would be three messages and an unread count of 2.
        Email hiddenMail = mail(5, 1, 2, 50, "hidden");
        hiddenMail.hidden = true;
        hiddenMail.unread = true;
        Email first = mail(2, 1, 2, 20, "a");
        first.unread = true;
        Email onlyDraft = mail(6, 2, 1, 10);
        onlyDraft.draft = true;
        const QList<EmailThread> threads{
            EmailThread{mailId(1001), {}, {hiddenMail, draftReply, sentReply, first}},
            EmailThread{mailId(1002), {}, {onlyDraft}},
        };
        const QList<MailConversation> rows = mailThreadRows(inbox, threads, d.directory);
        // A thread of drafts only gives no row.
        QCOMPARE(rows.size(), 1);
        const MailConversation& row = rows.first();
        // The subject is that of the oldest shown mail, not "Re: a" from the reply.
        QCOMPARE(row.subject, QStringLiteral("a"));
        QCOMPARE(row.messages.size(), 2);
        // The input is newest first, but a row lists its messages oldest first: the mail of 10:20,
        // then the reply of 10:30.
        QCOMPARE(row.messages[0].id, first.id);
        // Messages name people by main alias, hence "ann" and not the display name "Ann".
        QCOMPARE(row.messages[1].from, QStringLiteral("ann"));
        QCOMPARE(row.unread, 1);
        // The draft is no message of the row, but its id is kept beside them.
        QCOMPARE(row.draft, draftReply.id);
        // A thread row has no anchor; a row made from a single mail carries that mail's id there.
        QVERIFY(!row.anchor);
        // A move touches only the mails in the row's folder.
        QCOMPARE(row.folderMails(), QList<QUuid>{first.id});
        // The reply is in the sent folder and drops out. The hidden mail and the draft are in the
        // inbox too, yet they are not listed either.
        QCOMPARE(row.messages[0].status.first().second, EmailSentStatus::delivered);
    }

    // Here a draft is a row of its own, unlike in a thread, while a hidden mail is dropped in both
    // cases.
    void singleRowsKeepDraftsAndDropHidden()
    {
        using namespace mail_rows_test;
        Directory d;
        Email draft = mail(1, 1, 1, 1);
        draft.draft = true;
        draft.unread = true;
        Email hidden = mail(2, 1, 2, 2);
        hidden.hidden = true;
        Email unknown = mail(3, 2, 9, 3);
        const QList<MailConversation> rows = mailSingleRows(EmailFolder{EmailFolder::Draft{}}, {draft, hidden, unknown},
                                                            d.directory);
        // Three mails go in and the hidden one is dropped, so the stranger's mail moves up to
        // index 1. The input order stays: the draft of 10:01 comes before the mail of 10:03, with
        // no sorting at this stage.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].anchor, draft.id);
        // The draft was marked unread above, but drafts do not add to the unread count.
        QCOMPARE(rows[0].unread, 0);
        // An unknown sender shows the text form of its id.
        QCOMPARE(rows[1].messages[0].from, userId(9).value().toString(QUuid::WithoutBraces));
    }

    // Every mail of one build gets its own lists and delivery states,
    // wherever its recipients stand and whatever the others name.
    void recipientListsAndStates_data()
    {
        // Chooses the field that receives the recipients: 0 is to, 1 is cc, 2 is bcc.
        QTest::addColumn<int>("list");
        QTest::addColumn<QList<int>>("uids");
        // Runs parallel to uids: states[i] belongs to uids[i], so both lists need the same length.
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QStringList>("addresses");
        // The states the message should report, one for each different address, so it can be
        // shorter than addresses.
        QTest::addColumn<QList<int>>("expected");
        const int delivered = int(EmailSentStatus::delivered);
        const int sentState = int(EmailSentStatus::sent);
        const int pending = int(EmailSentStatus::pending);
        QTest::newRow("one in to") << 0 << QList<int>{2} << QList<int>{sentState} << QStringList{"bob"}
                                   << QList<int>{sentState};
        QTest::newRow("one in cc") << 1 << QList<int>{2} << QList<int>{pending} << QStringList{"bob"}
                                   << QList<int>{pending};
        QTest::newRow("one in bcc") << 2 << QList<int>{3} << QList<int>{delivered} << QStringList{"carol"}
                                    << QList<int>{delivered};
        QTest::newRow("two in to") << 0 << QList<int>{2, 3} << QList<int>{pending, sentState}
                                   << QStringList{"bob", "carol"} << QList<int>{pending, sentState};
        // Bob stands in the list twice and both entries stay in the addresses, but his states
        // pending and delivered fold into the single entry delivered.
        QTest::newRow("the same twice: the later state wins")
            << 0 << QList<int>{2, 2} << QList<int>{pending, delivered} << QStringList{"bob", "bob"}
            << QList<int>{delivered};
    }

    void recipientListsAndStates()
    {
        using namespace mail_rows_test;
        QFETCH(int, list);
        QFETCH(QList<int>, uids);
        QFETCH(QList<int>, states);
        QFETCH(QStringList, addresses);
        QFETCH(QList<int>, expected);
        Directory d;
        Email tested = mail(1, 1, 1, 1);
        // mail() has already put Bob into to; without this the cc and bcc cases would have two
        // filled lists.
        tested.to.clear();
        QList<EmailRecipient> recipients;
        for (qsizetype i = 0; i < uids.size(); ++i)
            recipients.append({userId(uids[i]), EmailSentStatus(states[i])});
        (list == 0 ? tested.to : list == 1 ? tested.cc : tested.bcc) = recipients;
        // Mails before and after that name the same people differently.
        Email before = mail(2, 2, 1, 2);
        // In the case "one in to", Bob is delivered in the mail before, sent in the tested one and
        // pending in the mail after. States kept per person for the whole build, and not per mail,
        // would show up as a wrong value in one of the three.
        before.to = {EmailRecipient{userId(uids.first()), EmailSentStatus::delivered}};
        Email after = mail(3, 3, 1, 3);
        after.to.clear();
        after.cc = {EmailRecipient{userId(uids.last()), EmailSentStatus::pending}};
        // The mails themselves are in the inbox although the rows are built for the sent folder:
        // mailSingleRows does not filter by folder, so three rows come back and the tested mail is
        // at index 1.
        const QList<MailConversation> rows = mailSingleRows(sent, {before, tested, after}, d.directory);
        QCOMPARE(rows.size(), 3);
        const MailMessage& message = rows[1].messages.first();
        QCOMPARE(list == 0 ? message.to : list == 1 ? message.cc : message.bcc, addresses);
        // Adds three truth values: exactly two lists must be empty, so the recipients reached no
        // list but their own.
        QCOMPARE(message.to.isEmpty() + message.cc.isEmpty() + message.bcc.isEmpty(), 2);
        QCOMPARE(message.status.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(int(message.status[i].second), expected[i]);
        QCOMPARE(rows[0].messages.first().status,
                 (QList<std::pair<QString, EmailSentStatus>>{{addresses.first(), EmailSentStatus::delivered}}));
        QCOMPARE(rows[2].messages.first().cc, QStringList{addresses.last()});
        QCOMPARE(rows[2].messages.first().status,
                 (QList<std::pair<QString, EmailSentStatus>>{{addresses.last(), EmailSentStatus::pending}}));
    }

    // A row's messages are made when first read, in any order, from the
    // list and the addresses of the build: what the directory learns or
    // forgets afterwards does not change them. Copies read the same
    // messages, a row written to keeps a list of its own, and sorting and
    // filtering rows not yet read order them by their newest shown mail.
    void messagesMadeWhenRead()
    {
        using namespace mail_rows_test;
        Directory d;
        Email hiddenNewest = mail(5, 1, 2, 50, "hidden");
        hiddenNewest.hidden = true;
        Email draft = mail(4, 1, 1, 40);
        draft.draft = true;
        const Email reply = mail(3, 1, 1, 30, "Re: a");
        const Email first = mail(2, 1, 9, 20, "a");
        // Newest shown mails: a at 10:30, b at 10:45, c at 10:35. With hidden mails counted they
        // would be 10:50, 10:45 and 10:55, which gives another order by date.
        const Email only = mail(6, 2, 2, 45, "b");
        Email hiddenLater = mail(8, 3, 3, 55, "hidden");
        hiddenLater.hidden = true;
        const Email carols = mail(7, 3, 3, 35, "c");
        const QList<EmailThread> threads{
            EmailThread{mailId(1001), {}, {hiddenNewest, draft, reply, first}},
            EmailThread{mailId(1002), {}, {only}},
            EmailThread{mailId(1003), {}, {hiddenLater, carols}},
        };
        const QList<MailConversation> rows = mailThreadRows(inbox, threads, d.directory);
        // Rows come out in the order of the threads given, not by date.
        QCOMPARE(keys(rows), (QStringList{"a", "b", "c"}));
        QCOMPARE(rows[0].messages.size(), 2);
        // Oldest first again, without the hidden mail and the draft that lead the input.
        QCOMPARE(rows[0].messages.ids(), (QList<QUuid>{first.id, reply.id}));
        QCOMPARE(rows[2].messages.ids(), QList<QUuid>{carols.id});
        // Built alike, for sorting and filtering rows not yet read.
        const QList<MailConversation> unread = mailThreadRows(inbox, threads, d.directory);
        // A separate build, because the loop below writes to these rows and the ones in unread
        // must stay as built.
        QList<MailConversation> held = mailThreadRows(inbox, threads, d.directory);

        // The directory learns the unknown sender and forgets Carol; the
        // last row is read first, through a copy taken before.
        const MailConversation copy = rows[2];
        MailDirectoryContact dave;
        dave.uid = userId(9);
        dave.mainAlias = "dave";
        d.directory.registerContact(dave);
        // From here on the directory can no longer supply Carol's alias, so the "carol" expected
        // next can only come from what the build kept.
        d.directory.clear();
        QCOMPARE(copy.latest().from, QStringLiteral("carol"));
        // Compares addresses, not contents: the row and its copy must share one made message
        // instead of making one each.
        QCOMPARE(&rows[2].latest(), &copy.latest());
        QCOMPARE(rows[0].messages[0].from, userId(9).value().toString(QUuid::WithoutBraces));
        QCOMPARE(rows[0].latest().id, reply.id);
        QCOMPARE(rows[0].latest().to, QStringList{"bob"});
        QCOMPARE(rows[1].latest().status,
                 (QList<std::pair<QString, EmailSentStatus>>{{"ann", EmailSentStatus::delivered}}));

        // Sorted and filtered before any message is read: the same as rows
        // holding their messages.
        for (MailConversation& row : held) {
            // Changes no value, but the write access makes the row hold its own messages. Without
            // it the held rows would still be deferred and the comparisons below would set two
            // like lists against each other. The loop must go by reference for the same reason.
            row.messages[0].unread = row.messages[0].unread;
            QVERIFY(!row.messages.deferred());
        }
        for (const MailSort sort : {MailSort::date, MailSort::subject, MailSort::from}) {
            for (const bool ascending : {false, true}) {
                // Now is set to 10:40 on the following day, so a range of one day starts at 10:40.
                // Only b (10:45) lies inside; the hidden mails of 10:50 and 10:55 would let a and
                // c through if they counted. The three callbacks stay empty, which mailList
                // accepts.
                const MailListContext context{
                    &d.directory, sort, ascending, only.date.addDays(1).addSecs(-5 * 60), {}, {}, {}};
                MailListFilter within;
                within.range = MailDateRange::day1;
                QCOMPARE(keys(mailList(unread, {}, context)), keys(mailList(held, {}, context)));
                QCOMPARE(keys(mailList(unread, within, context)), keys(mailList(held, within, context)));
                QCOMPARE(keys(mailList(unread, within, context)), QStringList{"b"});
            }
        }
        const MailListContext byDate{&d.directory, MailSort::date, false, QDateTime::currentDateTime(), {}, {}, {}};
        // By newest shown mail: 10:45, 10:35, 10:30.
        QCOMPARE(keys(mailList(unread, {}, byDate)), (QStringList{"b", "c", "a"}));

        // The row copied here has already made its messages, so the write must separate the copy's
        // list from the shared one.
        MailConversation edited = rows[1];
        edited.messages[0].unread = true;
        QVERIFY(edited.messages[0].unread);
        QVERIFY(!rows[1].messages[0].unread);
    }

    void sortingAndTieBreaks_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("date, newest first") << int(MailSort::date) << false << QStringList{"b", "b2", "a", "c"};
        // Only the date is reversed: b still comes before b2, because the key text is compared in
        // the same direction either way.
        QTest::newRow("date, oldest first") << int(MailSort::date) << true << QStringList{"c", "a", "b", "b2"};
        // Equal subjects: newest first whatever the direction, then key text.
        QTest::newRow("subject A to Z") << int(MailSort::subject) << true << QStringList{"a", "b", "b2", "c"};
        QTest::newRow("subject Z to A") << int(MailSort::subject) << false << QStringList{"c", "b", "b2", "a"};
        // Bob's mails come before Carol's. Within one sender the newest goes first, so a (10:20)
        // precedes c (10:10), and that holds for Z to A as well.
        QTest::newRow("from A to Z") << int(MailSort::from) << true << QStringList{"b", "b2", "a", "c"};
        QTest::newRow("from Z to A") << int(MailSort::from) << false << QStringList{"a", "c", "b", "b2"};
    }

    void sortingAndTieBreaks()
    {
        QFETCH(int, sort);
        QFETCH(bool, ascending);
        QFETCH(QStringList, order);
        using namespace mail_rows_test;
        Directory d;
        // "b" and "b2" share the subject "b", the sender and the date; "b2"
        // has the larger key.
        const Email a = mail(1, 1, 3, 20, "a");
        const Email b = mail(2, 2, 2, 30, "b");
        const Email b2 = mail(3, 3, 2, 30, "b");
        const Email c = mail(4, 4, 3, 10, "c");
        const QList<MailConversation> rows = mailSingleRows(inbox, {a, b, b2, c}, d.directory);
        MailListContext context{&d.directory, MailSort(sort), ascending, QDateTime::currentDateTime(), {}, {}, {}};
        // Both b and b2 have the subject "b", so b2 is recognised by its anchor, which is the id
        // of its mail.
        const auto names = [&](const QList<MailConversation>& listed) {
            QStringList got;
            for (const MailConversation& row : listed)
                got.append(row.anchor == b2.id ? QStringLiteral("b2") : row.subject);
            return got;
        };
        const QList<MailConversation> listed = mailList(rows, {}, context);
        QCOMPARE(names(listed), order);
        // A list already in order, or in the reverse order, comes out the same.
        QCOMPARE(names(mailList(listed, {}, context)), order);
        // Now b2 arrives before b. A stable sort without the key comparison would leave them that
        // way round, so this run shows that the tie is really broken.
        QList<MailConversation> reversed(listed.crbegin(), listed.crend());
        QCOMPARE(names(mailList(reversed, {}, context)), order);
    }

    // Rows equal in date and subject fall back to their key text: ids that
    // differ in each of the 16 bytes (below and above 0x80, as signed and
    // unsigned reads disagree there), both grouped and not, in every sort.
    void equalRowsFollowTheirKeyText()
    {
        using namespace mail_rows_test;
        Directory d;
        QList<QUuid> ids;
        // Must be exactly 16 bytes long, since QUuid::fromRfc4122 gives a null id for any other
        // length.
        const QByteArray base = QByteArray::fromHex("7f7f7f7f7f7f4f7fbf7f7f7f7f7f7f7f");
        for (int byte = 0; byte < 16; ++byte) {
            // Sixteen positions with three values each give 48 ids, which differ from the base in
            // a single byte.
            for (const char value : {char(0x00), char(0x80), char(0xff)}) {
                QByteArray bytes = base;
                bytes[byte] = value;
                ids.append(QUuid::fromRfc4122(bytes));
            }
        }
        // These ids are new on every run, so a failure on one of them may not come back in the
        // next run.
        for (int i = 0; i < 40; ++i)
            ids.append(QUuid::createUuid());
        QList<Email> single;
        QList<EmailThread> threads;
        for (const QUuid& id : ids) {
            Email e = mail(1, 1, 2, 30, QStringLiteral("same"));
            // The mail and its thread get the same id, so one expected list serves both the single
            // rows and the thread rows.
            e.id = id;
            e.threadId = id;
            single.append(e);
            threads.append(EmailThread{id, e.date, {e}});
        }
        QStringList expected;
        for (const QUuid& id : ids)
            expected.append(id.toString(QUuid::WithoutBraces));
        // The reference order is a plain sort of the texts, so the key order of the rows must
        // agree with comparing strings.
        expected.sort();
        const auto texts = [](const QList<MailConversation>& listed) {
            QStringList got;
            for (const MailConversation& row : listed)
                got.append(row.keyText());
            return got;
        };
        // The same list is expected for both directions: descending order must not turn the key
        // comparison round.
        for (const MailSort sort : {MailSort::date, MailSort::subject, MailSort::from}) {
            for (const bool ascending : {false, true}) {
                MailListContext context{&d.directory, sort, ascending, QDateTime::currentDateTime(), {}, {}, {}};
                QCOMPARE(texts(mailList(mailSingleRows(inbox, single, d.directory), {}, context)), expected);
                QCOMPARE(texts(mailList(mailThreadRows(inbox, threads, d.directory), {}, context)), expected);
            }
        }
    }

    void filtersAndSearch()
    {
        using namespace mail_rows_test;
        Directory d;
        Email older = mail(1, 1, 2, 0, "Plans");
        // One millisecond before the start of the range: now is set to 10:00 on 4 May below, so
        // one day back is 10:00 on 3 May. All three times are local, so the result does not depend
        // on the time zone of the machine.
        older.date = QDateTime(QDate(2026, 5, 3), QTime(9, 59, 59, 999), Qt::LocalTime);
        Email edge = mail(2, 2, 3, 0, "Lunch");
        edge.date = QDateTime(QDate(2026, 5, 3), QTime(10, 0), Qt::LocalTime);
        const QList<MailConversation> rows = mailSingleRows(inbox, {older, edge}, d.directory);
        // Empty at first and captured by reference, so filling it later changes what a search
        // finds without a new context or new rows.
        QStringList bodies;
        MailListContext context{&d.directory, MailSort::date, false,
                                QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::LocalTime),
                                [](const MailConversation& row) { return row.subject == QLatin1String("hidden"); },
                                [](const MailConversation& row) { return row.subject == QLatin1String("Plans"); },
                                [&](const MailConversation& row) {
                                    return row.subject == QLatin1String("Plans") ? bodies : QStringList();
                                }};
        MailListFilter filter;
        filter.range = MailDateRange::day1;
        // Exactly at the start is kept; a millisecond older is not.
        QCOMPARE(keys(mailList(rows, filter, context)), QStringList{"Lunch"});
        // The third value keeps only rows for which the second callback says yes, here Plans. No
        // range is set, so its age does not matter.
        QCOMPARE(keys(mailList(rows, MailListFilter{{}, std::nullopt, true, true}, context)), QStringList{"Plans"});
        // By participant name and address; a body is searched only once read.
        QCOMPARE(keys(mailList(rows, MailListFilter{QStringLiteral(" CAROL "), std::nullopt, false, true}, context)),
                 QStringList{"Lunch"});
        // The body text of Plans is still empty and the word is in no subject or name, so nothing
        // matches.
        QVERIFY(mailList(rows, MailListFilter{QStringLiteral("zebra"), std::nullopt, false, true}, context).isEmpty());
        bodies = QStringList{QStringLiteral("the zebra crossing")};
        QCOMPARE(keys(mailList(rows, MailListFilter{QStringLiteral("zebra"), std::nullopt, false, true}, context)),
                 QStringList{"Plans"});
    }

    void findRow()
    {
        using namespace mail_rows_test;
        Directory d;
        // Three mails of one thread, listed as single rows out of date order: 10:10, 10:30, 10:20.
        const QList<MailConversation> rows
            = mailSingleRows(inbox, {mail(1, 7, 2, 10, "x"), mail(2, 7, 2, 30, "y"), mail(3, 7, 2, 20, "z")}, d.directory);
        const QString thread = mailId(1007).toString(QUuid::WithoutBraces);
        // A thread id matches all three rows and the newest wins, which is neither the first nor
        // the last in the list.
        QCOMPARE(mailFindRow(rows, thread, {})->subject, QStringLiteral("y"));
        // A mail id leads to that mail's own row, even though y of the same thread is newer.
        QCOMPARE(mailFindRow(rows, mailId(3).toString(QUuid::WithoutBraces), {})->subject, QStringLiteral("z"));
        auto hidden = [](const MailConversation& row) { return row.subject == QLatin1String("z"); };
        // The row exists, but the predicate hides it, and no other row of the thread is given in
        // its place.
        QVERIFY(!mailFindRow(rows, mailId(3).toString(QUuid::WithoutBraces), hidden));
        QVERIFY(!mailFindRow(rows, QString(), {}));
    }

    void sendChecks_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("bcc");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("body");
        // Holds the error as a number, with -1 for a draft that may be sent.
        QTest::addColumn<int>("error");
        // A body with nothing but the closing line break, which counts as no content.
        const QByteArray blank = R"([{"insert":"\n"}])";
        // Bcc alone is enough, and the address is matched without regard to case or outer spaces.
        // The topic "Hi" makes up for the blank body.
        QTest::newRow("only bcc") << QStringList() << QStringList{" BOB "} << "Hi" << blank << -1;
        QTest::newRow("no recipients") << QStringList() << QStringList() << "Hi" << blank
                                       << int(MailSendError::noRecipients);
        // One unknown address is enough to refuse the draft, although Bob is known.
        QTest::newRow("unknown address") << QStringList{"bob", "stranger@x"} << QStringList() << "Hi" << blank
                                         << int(MailSendError::invalidAddress);
        QTest::newRow("to self") << QStringList{"Ann"} << QStringList() << "Hi" << blank << -1;
        // A topic of spaces counts as none, so with a blank body nothing is left to send.
        QTest::newRow("nothing to send") << QStringList{"bob"} << QStringList() << "  " << blank
                                         << int(MailSendError::empty);
        QTest::newRow("an image is enough")
            << QStringList{"bob"} << QStringList() << "" << QByteArray(R"([{"insert":{"image":"data:x"}},{"insert":"\n"}])")
            << -1;
    }

    void sendChecks()
    {
        QFETCH(QStringList, to);
        QFETCH(QStringList, bcc);
        QFETCH(QString, topic);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        mail_rows_test::Directory d;
        MailDraft draft;
        draft.recipients = to;
        draft.bcc = bcc;
        draft.topic = topic;
        // Text that is not valid JSON would silently become an empty array here, so a typing error
        // in the table shows up only as a different result.
        draft.body = QJsonDocument::fromJson(body).array();
        const std::optional<MailSendError> result = mailSendCheck(draft, d.directory);
        QCOMPARE(result ? int(*result) : -1, error);
        // A blank topic is replaced by the given text and any other is kept. These two checks do
        // not use the table and simply run again for every row.
        QCOMPARE(mailStoredSubject(QStringLiteral("  "), QStringLiteral("(No subject)")), QStringLiteral("(No subject)"));
        QCOMPARE(mailStoredSubject(QStringLiteral("Hi"), QStringLiteral("(No subject)")), QStringLiteral("Hi"));
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class; without
// it the test's meta-object would be missing at link time.
MERVANTA_TEST_GUILESS_MAIN(MailRowsTest)
#include "tst_mail_rows.moc"
