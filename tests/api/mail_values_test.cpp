// Byte layouts of mail folders, move tags, mails, threads, contents-file
// parts and calendar entries against bytes written by hand; what callers
// derive from them; the voice-note thresholds.

#include "api/calendar/add_calendar_entry.h"
#include "api/calendar/calendar_entry.h"
#include "api/codec/printed_form.h"
#include "api/codec/reply_decoder.h"
#include "api/errors/decode_error.h"
#include "api/errors/unimplemented_variant_error.h"
#include "api/mail/email.h"
#include "api/mail/email_fields.h"
#include "api/mail/email_file_calls.h"
#include "api/mail/email_folder.h"
#include "api/mail/email_folder_entry.h"
#include "api/mail/email_folder_tag.h"
#include "api/mail/email_part.h"
#include "api/mail/email_records.h"
#include "api/mail/email_thread.h"
#include "api/mail/part_result.h"
#include "api/player/player_state_calls.h"
#include "api/player/recorder_state_calls.h"
#include "tests/support/conversation_samples.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

#include <QHash>
#include <QtTest>

#include <limits>

using namespace mervanta;
using mervanta::test::WireCodec;
using namespace mervanta::test::samples;

namespace {

// Wraps a name as a user folder. The name is taken as given, so an empty one still makes a user
// folder and not a system one.
EmailFolder other(const QString& name)
{
    return EmailFolder{EmailFolder::Other{name}};
}

// A mail whose flags and subject are all that matter.
Email mail(const QString& subject, bool draft = false, bool hidden = false)
{
    // The fields not set here keep their defaults; a test that needs another flag, as mailFlags
    // needs unread, sets it on the result.
    Email email;
    email.subject = subject;
    email.draft = draft;
    email.hidden = hidden;
    return email;
}

// Mails of every shape a record takes: recipients none, one or many, texts
// empty, ASCII and not, every flag, system and user folders, dates before
// 1970.
QList<Email> variedMails()
{
    // Each field follows its own remainder of n, so the shapes overlap in different ways while the
    // list stays the same on each run. Tests depend on the exact values:
    // malformedRecordsFailOnArrival searches the encoded form of the first three mails for fixed
    // bytes, so a change here can make its patterns miss.
    QList<Email> mails;
    for (int n = 0; n < 12; ++n) {
        Email e;
        e.id = QUuid::fromRfc4122(QByteArray(16, char(0x10 + n)));
        // Dates lie one day and 123 ms apart, with mail 4 at the epoch: mail 3 is at -86,400,123
        // ms and mail 5 at +86,400,123 ms. The odd milliseconds show up a codec that keeps whole
        // seconds only.
        e.date = QDateTime::fromMSecsSinceEpoch((n - 4) * 86'400'123LL, QTimeZone::utc());
        // Integer division gives neighbours one thread id: mails 0 and 1 get bytes of 0x80, mails
        // 2 and 3 bytes of 0x81.
        e.threadId = QUuid::fromRfc4122(QByteArray(16, char(0x80 + n / 2)));
        e.sender = Uid(QUuid::fromRfc4122(QByteArray(16, char(0x40 + n % 3))));
        // Mail 0 has no recipient, mail 1 has one and mail 3 has three, whose states are 0, 1 and
        // 2. The remainder keeps the state within the three the codec accepts.
        for (int r = 0; r < n % 4; ++r)
            e.to.append({Uid(QUuid::fromRfc4122(QByteArray(16, char(0x50 + r)))), EmailSentStatus(r % 3)});
        // Mails 1, 4, 7 and 10 have one copy recipient, whose id differs from the ids in the main
        // list.
        if (n % 3 == 1)
            e.cc.append({Uid(QUuid::fromRfc4122(QByteArray(16, char(0x60 + n)))), EmailSentStatus::sent});
        // Mails 2 and 7 repeat their main list as blind copies, two and three recipients long, so
        // the same recipient bytes occur twice in one record.
        if (n % 5 == 2)
            e.bcc = e.to;
        // Mail 0 has an empty subject, odd mails an ASCII one and the other even mails one beyond
        // ASCII. The calendar sign takes two UTF-16 units but four UTF-8 bytes, so a reader that
        // mixes up the two lengths goes wrong on it.
        e.subject = n == 0 ? QString() : n % 2 ? QStringLiteral("Plan %1").arg(n) : QStringLiteral("Übersicht 🗓 %1").arg(n);
        // Mails 3, 7 and 11 are drafts, and mails 5 and 11 are hidden, so mail 11 is both.
        e.draft = n % 4 == 3;
        e.hidden = n % 6 == 5;
        e.unread = n % 2 == 0;
        // Only mail 6 lies in a user folder, whose name makes its record longer than a bare folder
        // number would.
        e.folder = n % 7 == 6 ? other(QStringLiteral("Reisen")) : EmailFolder{EmailFolder::Inbox{}};
        mails.append(e);
    }
    return mails;
}

// A stream item as the core posts it: action 0, then the value.
QByteArray item(const QByteArray& value)
{
    return QByteArray(1, '\0') + value;
}

// Tells whether a bare value, without the action byte, is refused when read as T. The decoded
// value is dropped. Only a DecodeError counts as a refusal; an unrelated exception leaves the
// function, so it can't pass for a proper failure.
template <typename T>
bool fails(const QByteArray& bytes)
{
    try {
        ReplyDecoder::decodeKept<T>(item(bytes));
        return false;
    } catch (const DecodeError&) {
        return true;
    }
}

// Reduces mails to their subjects, so a comparison checks both which mails are present and their
// order.
QStringList subjects(const QList<Email>& emails)
{
    QStringList out;
    for (const Email& email : emails) {
        out << email.subject;
    }
    return out;
}
} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the rows
// for the slot of the same name. The class has no fields, so no test relies on what another one
// left behind.
class MailValuesTest : public QObject {
    Q_OBJECT

private slots:
    // A folder is written as a four-byte little-endian number from 0 to 6. Only number 6 carries
    // more: the byte length of the name and then its text, here 4 and "Work".
    void folders_data()
    {
        QTest::addColumn<EmailFolder>("folder");
        QTest::addColumn<QByteArray>("wire");
        // The rows pass plain literals for this column; Qt Test turns a const char* into the
        // QString that the column's type requires.
        QTest::addColumn<QString>("printed");
        QTest::newRow("inbox") << EmailFolder{EmailFolder::Inbox{}} << WireCodec::hex({"00000000"})
                               << "EmailFolder.inbox()";
        QTest::newRow("archived") << EmailFolder{EmailFolder::Archived{}} << WireCodec::hex({"01000000"})
                                  << "EmailFolder.archived()";
        QTest::newRow("outbox") << EmailFolder{EmailFolder::Outbox{}} << WireCodec::hex({"02000000"})
                                << "EmailFolder.outbox()";
        QTest::newRow("sent") << EmailFolder{EmailFolder::Sent{}} << WireCodec::hex({"03000000"})
                              << "EmailFolder.sent()";
        QTest::newRow("draft") << EmailFolder{EmailFolder::Draft{}} << WireCodec::hex({"04000000"})
                               << "EmailFolder.draft()";
        QTest::newRow("trash") << EmailFolder{EmailFolder::Trash{}} << WireCodec::hex({"05000000"})
                               << "EmailFolder.trash()";
        QTest::newRow("other") << other(QStringLiteral("Work")) << WireCodec::hex({"06000000 04000000 576f726b"})
                               << "EmailFolder.other(name: Work)";
    }

    // Checks both directions apart, because an encoder and a decoder that share one mistake would
    // still agree in a round trip.
    void folders()
    {
        QFETCH(EmailFolder, folder);
        QFETCH(QByteArray, wire);
        QFETCH(QString, printed);
        QCOMPARE(WireCodec::encode(folder), wire);
        QCOMPARE(WireCodec::decode<EmailFolder>(wire), folder);
        QCOMPARE(PrintedForm::of(folder), printed);
    }

    // Folders serve as hash keys here, so equality and hash must agree, and a folder decoded from
    // bytes must equal one built in code. The number 7 is one past the last folder and is refused
    // with its own error type.
    void folderEqualityKeysCaches()
    {
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError,
                                 WireCodec::decode<EmailFolder>(WireCodec::hex({"07000000"})));
        // Names that differ only in letter case are different folders.
        QVERIFY(other(QStringLiteral("work")) != other(QStringLiteral("Work")));
        QVERIFY(other(QStringLiteral("Work"))
                == WireCodec::decode<EmailFolder>(WireCodec::hex({"06000000 04000000 576f726b"})));
        // Four inserts must leave four entries. If equality ignored letter case, "work" would
        // overwrite the value of "Work", leaving three entries and 3 instead of 2 in the lookup
        // below.
        QHash<EmailFolder, int> streams;
        streams.insert(EmailFolder{EmailFolder::Inbox{}}, 1);
        streams.insert(other(QStringLiteral("Work")), 2);
        streams.insert(other(QStringLiteral("work")), 3);
        streams.insert(other(QString()), 4);
        QCOMPARE(streams.size(), 4);
        QCOMPARE(streams.value(other(QStringLiteral("Work"))), 2);
        QCOMPARE(streams.value(EmailFolder{EmailFolder::Inbox{}}), 1);
        // A user folder named like nothing is not the inbox.
        QVERIFY(other(QString()) != EmailFolder{EmailFolder::Inbox{}});
        // Standard containers hash through std::hash and Qt containers through qHash; both must
        // give the same result for a folder.
        QCOMPARE(std::hash<EmailFolder>{}(other(QStringLiteral("Work"))), qHash(other(QStringLiteral("Work"))));
    }

    // The first byte says whether a tag follows. Tags are numbered apart from folders: archived is
    // folder 1 but tag 0, trash is folder 5 but tag 1, and a user folder is folder 6 but tag 2.
    // Inbox, outbox, sent and draft have no tag; mail_store_test shows that a move without one
    // returns a received mail to the inbox and the user's own sent mail to sent.
    void moveTags_data()
    {
        QTest::addColumn<EmailFolder>("target");
        QTest::addColumn<QByteArray>("wire"); // the optional tag of setFolder
        QTest::newRow("inbox: no tag") << EmailFolder{EmailFolder::Inbox{}} << WireCodec::hex({"00"});
        QTest::newRow("outbox: no tag") << EmailFolder{EmailFolder::Outbox{}} << WireCodec::hex({"00"});
        QTest::newRow("sent: no tag") << EmailFolder{EmailFolder::Sent{}} << WireCodec::hex({"00"});
        QTest::newRow("draft: no tag") << EmailFolder{EmailFolder::Draft{}} << WireCodec::hex({"00"});
        QTest::newRow("archive") << EmailFolder{EmailFolder::Archived{}} << WireCodec::hex({"01 00000000"});
        QTest::newRow("trash") << EmailFolder{EmailFolder::Trash{}} << WireCodec::hex({"01 01000000"});
        QTest::newRow("user folder") << other(QStringLiteral("Work"))
                                     << WireCodec::hex({"01 02000000 04000000 576f726b"});
    }

    // The encoded value is an optional tag, so a target without a tag still writes one zero byte.
    void moveTags()
    {
        QFETCH(EmailFolder, target);
        QFETCH(QByteArray, wire);
        QCOMPARE(WireCodec::encode(EmailFolderTag::forFolder(target)), wire);
    }

    void moveTagPrintedForms()
    {
        QCOMPARE(PrintedForm::of(EmailFolderTag{EmailFolderTag::Archived{}}),
                 QStringLiteral("EmailFolderTag.archived()"));
        QCOMPARE(PrintedForm::of(EmailFolderTag{EmailFolderTag::Trash{}}), QStringLiteral("EmailFolderTag.trash()"));
        QCOMPARE(PrintedForm::of(EmailFolderTag{EmailFolderTag::Other{QStringLiteral("W")}}),
                 QStringLiteral("EmailFolderTag.other(name: W)"));
    }

    void folderEntries()
    {
        // Reads as present (01), user folder (6), name of one byte "X", then two eight-byte
        // counts: the largest unsigned value and 3.
        const auto entry = WireCodec::decode<std::optional<EmailFolderEntry>>(
            WireCodec::hex({"01 06000000 01000000 58", "ffffffffffffffff", "0300000000000000"}));
        QVERIFY(entry);
        QCOMPARE(entry->folder, other(QStringLiteral("X")));
        QCOMPARE(entry->count, std::numeric_limits<uint64_t>::max());
        QCOMPARE(entry->secondCount, uint64_t(3));
        // Above the signed range the count shows as the largest signed value.
        QCOMPARE(entry->signedCount(), std::numeric_limits<int64_t>::max());
        // 2^63 is the first count that no longer fits the signed type, so it is held at 2^63 - 1;
        // a plain cast would turn it negative.
        QCOMPARE((EmailFolderEntry{{}, uint64_t(1) << 63, 0}.signedCount()), std::numeric_limits<int64_t>::max());
        QCOMPARE((EmailFolderEntry{{}, 42, 0}.signedCount()), int64_t(42));
        // The second count of 9 does not enter the result, which comes from the first count alone.
        QCOMPARE((EmailFolderEntry{{}, 0, 9}.signedCount()), int64_t(0));
        // Absent inside the length: one zero byte.
        QCOMPARE(WireCodec::decode<std::optional<EmailFolderEntry>>(WireCodec::hex({"00"})), std::nullopt);
    }

    // Fixes the order of a mail's fields on the wire. Dates are eight-byte counts of microseconds:
    // 40420f is 0x0f4240, or 1,000,000, which is one second. Each recipient list starts with its
    // count, and each recipient is an id followed by a four-byte delivery state.
    void mailRecord()
    {
        const QByteArray wire = WireCodec::hex({uuidA, // id
                                                "40420f0000000000", // date: 1 s
                                                uuidReversed, // threadId
                                                uuidA, // sender
                                                "01000000", uuidReversed, "02000000", // to: the reversed id, delivered
                                                "00000000", // cc
                                                "01000000", uuidA, "00000000", // bcc: A, pending
                                                "02000000 4869", // subject "Hi"
                                                "00 00 01", // draft, hidden, unread
                                                "03000000"}); // folder: sent
        const auto email = WireCodec::decode<Email>(wire);
        QCOMPARE(email.id, idA);
        QCOMPARE(email.date, QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc()));
        QCOMPARE(email.threadId, idReversed);
        QCOMPARE(email.sender, Uid(idA));
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(email.to, (QList<EmailRecipient>{{Uid(idReversed), EmailSentStatus::delivered}}));
        QVERIFY(email.cc.isEmpty());
        QCOMPARE(email.bcc, (QList<EmailRecipient>{{Uid(idA), EmailSentStatus::pending}}));
        QCOMPARE(email.subject, QStringLiteral("Hi"));
        QVERIFY(!email.draft && !email.hidden && email.unread);
        QCOMPARE(email.folder, EmailFolder{EmailFolder::Sent{}});
        QCOMPARE(PrintedForm::of(EmailSentStatus::delivered), QStringLiteral("EmailSentStatus.delivered"));

        // A delivery state past the last fails the whole mail.
        QByteArray badStatus = wire;
        // The reversed id is also the thread id, but there the sender's id follows it. Only in the
        // recipient list is it followed by 02000000, so this changes the delivery state alone,
        // from 2 to 3.
        badStatus.replace(WireCodec::hex({uuidReversed, "02000000"}), WireCodec::hex({uuidReversed, "03000000"}));
        // Shows that the pattern was found, so a missed replacement is reported here and not as a
        // missing exception below.
        QVERIFY(badStatus != wire);
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<Email>(badStatus));
    }

    // The rows pin two rules. A mail counts as unread when it is unread and no draft, and being
    // hidden does not change that. A mail opens as a draft when it is a draft and not hidden.
    void mailFlags_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("countsAsUnread");
        QTest::addColumn<bool>("opensAsDraft");
        QTest::newRow("unread mail") << false << false << true << true << false;
        QTest::newRow("read mail") << false << false << false << false << false;
        QTest::newRow("unread draft") << true << false << true << false << true;
        QTest::newRow("hidden draft") << true << true << false << false << false;
        QTest::newRow("hidden unread mail") << false << true << true << true << false;
    }

    void mailFlags()
    {
        QFETCH(bool, draft);
        QFETCH(bool, hidden);
        QFETCH(bool, unread);
        QFETCH(bool, countsAsUnread);
        QFETCH(bool, opensAsDraft);
        // The helper has no parameter for unread, so the flag is set afterwards.
        Email email = mail(QString(), draft, hidden);
        email.unread = unread;
        QCOMPARE(email.countsAsUnread(), countsAsUnread);
        QCOMPARE(email.opensAsDraft(), opensAsDraft);
    }

    void threads()
    {
        // Delivered newest first; shown oldest first without hidden mails
        // and drafts.
        EmailThread thread{
            idA, {}, {mail("d1", true, true), mail("new"), mail("d2", true), mail("h", false, true), mail("old")}};
        // Of the five mails, d1, d2 and h drop out, and the remaining "new", "old" come back in
        // reverse order.
        QCOMPARE(subjects(thread.shownEmails()), (QStringList{"old", "new"}));
        QVERIFY(thread.ownDraft());
        // d1 stands first in the list but is hidden, so the draft found is d2.
        QCOMPARE(thread.ownDraft()->subject, QStringLiteral("d2"));

        // Only hidden mails and drafts: no row, and a hidden draft is never
        // the thread's draft.
        const EmailThread empty{idA, {}, {mail("d", true, true), mail("h", false, true)}};
        QVERIFY(empty.shownEmails().isEmpty());
        // The draft is handed out as a pointer that is null when there is none, so callers must
        // test it before reading through it.
        QVERIFY(empty.ownDraft() == nullptr);

        // A thread is its id, an eight-byte date and a counted list of mails; a count of zero is a
        // valid thread.
        const auto decoded = WireCodec::decode<EmailThread>(WireCodec::hex({uuidA, "0000000000000000", "00000000"}));
        QCOMPARE(decoded.id, idA);
        QVERIFY(decoded.emails.isEmpty());
    }

    // Records read when asked equal what the codec reads at once, heads
    // included, whether the reply's bytes are shared or copied; shared
    // bytes outlive the reply message.
    void recordsReadAsTheCodecReads()
    {
        const QList<Email> mails = variedMails();
        // The twelve mails are split into threads of 3, 0 and 9. The empty one in the middle
        // checks that it takes no place in the shared run of mails, and two threads with the same
        // id must stay apart.
        const QList<EmailThread> threads{{idA, QDateTime::fromSecsSinceEpoch(5, QTimeZone::utc()), mails.mid(0, 3)},
                                         {idReversed, QDateTime::fromSecsSinceEpoch(-7, QTimeZone::utc()), {}},
                                         {idA, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), mails.mid(3)}};
        // Declared outside the block below so that both outlive the reply buffers they were
        // decoded from; the checks afterwards read them when those buffers are gone.
        EmailRecords shared;
        EmailThreadRecords sharedThreads;
        {
            const QByteArray reply = item(WireCodec::encode(mails));
            shared = ReplyDecoder::decodeKept<EmailRecords>(reply);
            sharedThreads = ReplyDecoder::decodeKept<EmailThreadRecords>(item(WireCodec::encode(threads)));
        }
        // The third source needs no reply at all: the list is decoded from its bare encoding,
        // without the action byte.
        const EmailRecords copied = WireCodec::decode<EmailRecords>(WireCodec::encode(mails));
        // The mails of the three threads, put one after another, are the original twelve in order,
        // so one loop can check all three sources. as_const gives the first pointer the same type
        // as the others, which the braced list needs.
        for (const EmailRecords* records : {&std::as_const(shared), &copied, &sharedThreads.mails()}) {
            QCOMPARE(records->emails(), mails);
            for (qsizetype i = 0; i < mails.size(); ++i) {
                const EmailHead head = records->head(i);
                const Email& mail = mails[i];
                QCOMPARE(head.id, mail.id);
                QCOMPARE(head.date, mail.date);
                QCOMPARE(head.threadId, mail.threadId);
                QCOMPARE(head.sender, mail.sender);
                QCOMPARE(head.subject(), mail.subject);
                QCOMPARE(head.draft, mail.draft);
                QCOMPARE(head.hidden, mail.hidden);
                QCOMPARE(head.unread, mail.unread);
                QCOMPARE(head.folder, mail.folder);
                // Pairs each view with the list it must match, so the three kinds of recipients go
                // through the same checks.
                const std::pair<const EmailRecipientsView*, const QList<EmailRecipient>*> lists[]
                    = {{&head.to, &mail.to}, {&head.cc, &mail.cc}, {&head.bcc, &mail.bcc}};
                for (const auto& [view, list] : lists) {
                    QList<EmailRecipient> visited;
                    view->visit([&](const EmailRecipient& recipient) { visited.append(recipient); });
                    QCOMPARE(visited, *list);
                    QCOMPARE(view->size(), list->size());
                    visited.clear();
                    // The second argument limits how many recipients are visited. With an empty
                    // list both sides stay empty.
                    view->visit([&](const EmailRecipient& recipient) { visited.append(recipient); }, 1);
                    QCOMPARE(visited, list->mid(0, 1));
                }
            }
        }
        QCOMPARE(sharedThreads.threads(), threads);
        QCOMPARE(sharedThreads.size(), 3);
        QCOMPARE(sharedThreads.thread(1).count, 0);
        // A thread refers to its mails by first index and count. Thread 0 holds mails 0 to 2 and
        // thread 1 none, so thread 2 begins at index 3.
        QCOMPARE(sharedThreads.thread(2).first, 3);
        // Made from values, as fakes make them.
        QCOMPARE(EmailRecords(mails).emails(), mails);
        QCOMPARE(EmailThreadRecords(threads).threads(), threads);
        QVERIFY(EmailRecords().isEmpty());
    }

    // A malformed answer fails whole on arrival wherever the codec fails,
    // so no record is left to fail when read later: every cut of a list,
    // and each field broken in turn.
    void malformedRecordsFailOnArrival_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("codecFails");
        // Empty patterns mean the bytes are left alone. This is the one row that must decode, and
        // the only one that goes on to the cuts.
        QTest::newRow("as written") << QByteArray() << QByteArray() << false;
        // The pattern is the sixteen bytes of the first recipient's id and its state 0; the state
        // becomes 3, one past the last.
        QTest::newRow("a delivery state past the last") << WireCodec::hex({"5050505050505050505050505050505000000000"})
                                                         << WireCodec::hex({"5050505050505050505050505050505003000000"})
                                                         << true;
        // Only the length before mail 1's id changes, from 16 to 15. Its sixteen bytes stay, so a
        // reader that accepted the length would take the next field one byte too early.
        QTest::newRow("an id of 15 bytes") << WireCodec::hex({"10000000", "11111111"})
                                          << WireCodec::hex({"0f000000", "11111111"}) << true;
        // The replacement is six bytes long like "Plan 1", so the subject's length still fits and
        // only its text is at fault.
        QTest::newRow("a subject not UTF-8") << QByteArray("Plan 1") << QByteArray("Pl\xff\xfe 1") << true;
        // C1 81 is a two-byte form of the letter A (0x41), which UTF-8 allows only as one byte. A
        // lenient decoder might take it, so the row checks that such forms are refused too.
        QTest::newRow("an overlong subject character") << QByteArray("Plan 1") << QByteArray("P\xc1\x81n 1") << true;
        // The count of mail 1's main list becomes 2,147,483,647, far more than the bytes can hold,
        // so it must be refused against what is left of the input.
        QTest::newRow("a recipient count past the end") << WireCodec::hex({"01000000", "10000000", "50505050"})
                                                         << WireCodec::hex({"ffffff7f", "10000000", "50505050"})
                                                         << true;
        // Read as a signed number the count is -1, which a check for too large a count alone would
        // let through.
        QTest::newRow("a negative recipient count") << WireCodec::hex({"01000000", "10000000", "50505050"})
                                                     << WireCodec::hex({"ffffffff", "10000000", "50505050"}) << true;
    }

    void malformedRecordsFailOnArrival()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, codecFails);
        const QList<Email> mails = variedMails().mid(0, 3);
        QByteArray bytes = WireCodec::encode(mails);
        if (!from.isEmpty()) {
            // Replaces the first match only. The check below matters because a pattern that no
            // longer occurs would leave the bytes whole, and the row would test nothing.
            const qsizetype at = bytes.indexOf(from);
            QVERIFY(at >= 0);
            bytes.replace(at, from.size(), to);
        }
        // The plain list and the kept records must give the same verdict on the same bytes; a row
        // where they differ means the two readers follow different rules.
        QCOMPARE(fails<QList<Email>>(bytes), codecFails);
        QCOMPARE(fails<EmailRecords>(bytes), codecFails);
        // The same records inside threads.
        const QByteArray thread = WireCodec::hex({"01000000", uuidA, "0000000000000000"}) + bytes;
        QCOMPARE(fails<QList<EmailThread>>(thread), codecFails);
        QCOMPARE(fails<EmailThreadRecords>(thread), codecFails);
        // The bytes of a broken row fail even when whole, so cutting them would show nothing new.
        if (codecFails)
            return;
        QCOMPARE(ReplyDecoder::decodeKept<EmailRecords>(item(bytes)).emails(), mails);
        // Every cut of the list fails on arrival, as it fails the codec.
        for (qsizetype size = 0; size < bytes.size(); ++size) {
            const QByteArray cut = bytes.left(size);
            QVERIFY2(fails<QList<Email>>(cut), qPrintable(QString::number(size)));
            QVERIFY2(fails<EmailRecords>(cut), qPrintable(QString::number(size)));
        }
    }

    // A draft's header is the sender, the three recipient lists and the subject. Its recipients
    // are bare ids without the delivery state a stored mail has. Both sides are compared as spaced
    // hex so that a mismatch can be read in the output.
    void draftHeader()
    {
        const EmailFields fields{Uid(idA), {Uid(idReversed)}, {}, {Uid(idA), Uid(idReversed)}, QStringLiteral("S")};
        QCOMPARE(
            WireCodec::encode(fields).toHex(' '),
            WireCodec::hex({uuidA, "01000000", uuidReversed, "00000000", "02000000", uuidA, uuidReversed, "01000000 53"}).toHex(' '));
    }

    void contentsParts()
    {
        // Each part is a name, a media type and an eight-byte size. The first has an empty name,
        // which is accepted; the second has 0004000000000000, which is 0x400 or 1024 bytes.
        const auto parts = WireCodec::decode<QList<EmailPart>>(
            WireCodec::hex({"02000000", "00000000 09000000 746578742f68746d6c 0300000000000000",
                            "05000000 612e706466 0f000000 6170706c69636174696f6e2f706466 0004000000000000"}));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0], (EmailPart{QString(), QStringLiteral("text/html"), 3}));
        QCOMPARE(parts[1], (EmailPart{QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), 1024}));

        const auto ok = WireCodec::decode<PartResult>(WireCodec::hex({"00000000"}));
        QVERIFY(ok.isOk());
        QCOMPARE(PrintedForm::of(ok), QStringLiteral("PartResult.ok()"));
        // Unlike success, which is the bare number 0, an error carries two texts after its number
        // 1: a kind of two bytes, "io", and a message of nine, "disk full".
        const auto error
            = WireCodec::decode<PartResult>(WireCodec::hex({"01000000 02000000 696f 09000000 6469736b2066756c6c"}));
        QVERIFY(!error.isOk());
        QCOMPARE(PrintedForm::of(error), QStringLiteral("PartResult.error(kind: io, message: disk full)"));
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError,
                                 WireCodec::decode<PartResult>(WireCodec::hex({"02000000"})));
    }

    void bodyText()
    {
        // Malformed UTF-8 reads as text with replacement characters.
        const QString text = EmailFileCalls::bodyText(QByteArray("<p>a\xff"
                                                                 "b\xc3</p>"));
        // The byte FF gives one replacement character, and C3, which needs a following byte but
        // meets "<", gives another. The valid text around them is kept.
        QCOMPARE(text,
                 QString(QStringLiteral("<p>a") + QChar(0xfffd) + QStringLiteral("b") + QChar(0xfffd)
                         + QStringLiteral("</p>")));
        QCOMPARE(EmailFileCalls::bodyText(QByteArray()), QString());
        // The literal is split because a hex escape takes in all hex digits after it: written
        // together, \x9f and e would be read as one escape. The same holds for \xff and b above.
        QCOMPARE(EmailFileCalls::bodyText(QByteArray("gr\xc3\xbc\xc3\x9f"
                                                     "e")),
                 QStringLiteral("grüße"));
    }

    void calendarEntries()
    {
        // A local time and the same instant in UTC write the same bytes, and
        // read back in UTC.
        const QDateTime utcStart = QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc());
        // Two hours east of UTC: the clock reads differently but the instant is the same, so the
        // entry's start must still be written as 1,000,000 microseconds.
        const QDateTime zonedStart = utcStart.toTimeZone(QTimeZone(7200));
        const QDateTime end = QDateTime::fromSecsSinceEpoch(2, QTimeZone::utc());
        const CalendarEntry entry{idA, QStringLiteral("T"), std::nullopt, zonedStart, end};
        const QByteArray wire = WireCodec::hex({uuidA, "01000000 54", "00", "40420f0000000000", "80841e0000000000"});
        QCOMPARE(WireCodec::encode(entry), wire);
        const auto decoded = WireCodec::decode<CalendarEntry>(wire);
        QCOMPARE(decoded.start, utcStart);
        // QDateTime compares instants, so the equality above would hold for a local time as well;
        // the time spec has to be checked by itself.
        QCOMPARE(decoded.start.timeSpec(), Qt::UTC);
        QCOMPARE(decoded.location, std::nullopt);

        // An entry to be added has no id, so it begins with the title. Here the location is
        // present: a byte 01 and then the text "R", where the entry above wrote only 00.
        const AddCalendarEntry added{QStringLiteral("T"), QStringLiteral("R"), utcStart, end};
        QCOMPARE(WireCodec::encode(added),
                 WireCodec::hex({"01000000 54", "01 01000000 52", "40420f0000000000", "80841e0000000000"}));
        QCOMPARE(WireCodec::decode<QList<CalendarEntry>>(WireCodec::hex({"00000000"})), QList<CalendarEntry>());

        // The earliest instant reads as a millisecond before it and writes
        // back as that end, not as an overflowed count.
        const auto earliest = WireCodec::decode<QDateTime>(WireCodec::hex({"0000000000000080"}));
        // The smallest count is -9,223,372,036,854,775,808 microseconds. Rounded down to
        // milliseconds it ends in 776, and multiplied by 1000 again it lies below the 64-bit
        // range, so the encoder has to stop at the smallest value.
        QCOMPARE(earliest.toMSecsSinceEpoch(), qint64(-9223372036854776));
        QCOMPARE(WireCodec::encode(earliest), WireCodec::hex({"0000000000000080"}));
        // The same at the upper end: a hundredth of the largest count, taken as milliseconds, is
        // ten times too large in microseconds and is written as the largest value.
        QCOMPARE(WireCodec::encode(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 100, QTimeZone::utc())),
                 WireCodec::hex({"ffffffffffffff7f"}));
    }

    // Tests each limit at its edge. Exactly one second is long enough to send and one microsecond
    // less is not; a duration of zero counts as unknown, while one microsecond is known.
    void voiceNoteThresholds()
    {
        using std::chrono::microseconds;
        QVERIFY(RecorderStateCalls::isLongEnoughToSend(microseconds(1'000'000)));
        QVERIFY(!RecorderStateCalls::isLongEnoughToSend(microseconds(999'999)));
        QVERIFY(!PlayerStateCalls::isKnownDuration(microseconds(0)));
        QVERIFY(PlayerStateCalls::isKnownDuration(microseconds(1)));
    }
};

// The .moc include has to stay at the end of this source: Q_OBJECT is used in a .cpp file, so the
// class's generated meta-object code is compiled here and needs the full class definition before
// it.
MERVANTA_TEST_GUILESS_MAIN(MailValuesTest)
#include "mail_values_test.moc"
