// Mail between the users of one service against the local core library over
// real bytes: folders and their counters, drafts and their contents files,
// delivery with blind copies, moves, read state, threads and live lists.
// Ann, Ben and Cleo each have a profile of their own; every call acts on the
// profile chosen last.

#include "api/errors/core_error.h"
#include "api/mail/email_file_calls.h"
#include "api/mail/email_folders_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_core.h"
#include "tests/support/open_accounts.h"
#include "tests/support/spawned_process.h"
#include "tests/support/stream_probe.h"
#include "tests/support/test_registry.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace mervanta;
using mervanta::test::firstOf;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::StreamProbe;

namespace {

using EF = EmailFoldersCalls;
using FC = EmailFileCalls;

const EmailFolder kInbox{EmailFolder::Inbox{}};
const EmailFolder kSent{EmailFolder::Sent{}};
const EmailFolder kDrafts{EmailFolder::Draft{}};
const EmailFolder kArchive{EmailFolder::Archived{}};
const EmailFolder kTrash{EmailFolder::Trash{}};

EmailFolder userFolder(const QString& name)
{
    return EmailFolder{EmailFolder::Other{name}};
}

EmailFolders store()
{
    return MessagingCalls::writeOnlyEmailFolders(test::currentSession());
}

QList<EmailFolderEntry> entriesOf(const EmailFolders& folders)
{
    QList<EmailFolderEntry> entries;
    const int64_t length = EF::length(folders);
    for (int64_t i = 0; i < length; ++i) {
        if (const std::optional<EmailFolderEntry> entry = EF::getByIndex(folders, i)) {
            entries.append(*entry);
        }
    }
    return entries;
}

uint64_t folderCount(const EmailFolders& folders, const EmailFolder& folder)
{
    for (const EmailFolderEntry& entry : entriesOf(folders)) {
        if (entry.folder == folder) {
            return entry.count;
        }
    }
    return 0;
}

QList<Email> mailsIn(const EmailFolder& folder)
{
    return firstOf(EF::getEmailList(store(), folder));
}

std::optional<Email> mailById(const QUuid& id)
{
    return firstOf(EF::getEmailById(store(), id));
}

EmailFile contentsOf(const QUuid& id)
{
    const std::optional<EmailFile> file = firstOf(EF::accessContents(store(), id));
    if (!file) {
        throw std::runtime_error("no contents file");
    }
    return *file;
}

QByteArray body(const QUuid& id)
{
    const ReadAll read = firstOf(FC::readPart(contentsOf(id), 0));
    return read.bytes() ? *read.bytes() : QByteArray("<unreadable>");
}

QList<Uid> uidsOf(const QList<EmailRecipient>& recipients)
{
    QList<Uid> uids;
    for (const EmailRecipient& recipient : recipients) {
        uids.append(recipient.uid);
    }
    return uids;
}

QString coreErrorOf(const std::function<void()>& call)
{
    return test::failureOf<CoreError>(call);
}

} // namespace

class MailStoreTest : public QObject {
    Q_OBJECT

    test::OpenAccounts m_people;
    Uid m_ann;
    Uid m_ben;
    Uid m_cleo;

    void useProfile(const QString& name) const { m_people.use(name); }

    // A draft of the current profile saved the way the mail engine saves
    // one; answers its id.
    QUuid saveDraft(const QString& subject, const QList<Uid>& to, const QList<Uid>& bcc, const QByteArray& html,
                    const std::optional<QUuid>& thread = std::nullopt)
    {
        const EmailFolders folders = store();
        const QUuid id = firstOf(EF::create(folders, thread, subject));
        firstOf(EF::setRead(folders, id, true));
        firstOf(EF::editFields(folders, id, EmailFields{ownUid(), to, {}, bcc, subject}));
        const PartResult written = firstOf(FC::replacePart0Bytes(contentsOf(id), html));
        if (!written.isOk()) {
            throw std::runtime_error("the body was not written");
        }
        return id;
    }

    Uid ownUid() const
    {
        const QByteArray profile = qgetenv("MERVANTA_PROFILE_DIR");
        if (profile.endsWith("ann")) {
            return m_ann;
        }
        return profile.endsWith("ben") ? m_ben : m_cleo;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open({"ann", "ben", "cleo"});
        m_ann = m_people.uid("ann");
        m_ben = m_people.uid("ben");
        m_cleo = m_people.uid("cleo");
    }

    // A's draft reaches B's inbox under the same thread id; the inbox counter
    // and the live list follow; Cleo, a blind copy recipient, is not named in
    // B's copy, and a second send delivers nothing.
    void sendingDeliversToEveryRecipient()
    {
        useProfile("ben");
        StreamProbe<EmailFolders> benFolders(MessagingCalls::emailFolders(test::currentSession()));
        QVERIFY(benFolders.waitItems(1));
        const uint64_t unreadBefore = folderCount(benFolders.items().last(), kInbox);
        StreamProbe<QList<Email>> benInbox(EF::getEmailList(store(), kInbox));
        QVERIFY(benInbox.waitItems(1));
        const qsizetype inboxBefore = benInbox.items().last().size();

        useProfile("ann");
        const QByteArray html("<p>Hello Ben</p>");
        const QUuid draftId = saveDraft(QStringLiteral("Plans"), {m_ben}, {m_cleo}, html);
        const Email draft = *mailById(draftId);
        QVERIFY(draft.draft);
        QCOMPARE(draft.folder, kDrafts);
        QCOMPARE(folderCount(store(), kDrafts), uint64_t(1));
        firstOf(EF::sendDraft(store(), draftId));

        const Email sent = *mailById(draftId);
        QVERIFY(!sent.draft);
        QCOMPARE(sent.folder, kSent);
        // The sender's copy keeps the blind copy recipient, with statuses.
        QCOMPARE(sent.to, (QList<EmailRecipient>{{m_ben, EmailSentStatus::delivered}}));
        QCOMPARE(sent.bcc, (QList<EmailRecipient>{{m_cleo, EmailSentStatus::delivered}}));
        QCOMPARE(folderCount(store(), kDrafts), uint64_t(0));

        useProfile("ben");
        QVERIFY(benFolders.waitItems(2));
        QTRY_COMPARE(folderCount(benFolders.items().last(), kInbox), unreadBefore + 1);
        QTRY_COMPARE(benInbox.items().last().size(), inboxBefore + 1);
        const Email received = benInbox.items().last().first();
        QCOMPARE(received.threadId, draft.threadId);
        QCOMPARE(received.sender, m_ann);
        QCOMPARE(received.subject, QStringLiteral("Plans"));
        QVERIFY(received.unread);
        QVERIFY(!received.draft);
        QCOMPARE(received.folder, kInbox);
        QCOMPARE(uidsOf(received.to), QList<Uid>{m_ben});
        QVERIFY(received.bcc.isEmpty());
        QCOMPARE(body(received.id), html);

        useProfile("cleo");
        const QList<Email> cleoInbox = mailsIn(kInbox);
        QCOMPARE(cleoInbox.size(), 1);
        QCOMPARE(cleoInbox.first().threadId, draft.threadId);
        QCOMPARE(uidsOf(cleoInbox.first().bcc), QList<Uid>{m_cleo});

        // A retry of the send answers Done and delivers nothing more.
        useProfile("ann");
        firstOf(EF::sendDraft(store(), draftId));
        useProfile("ben");
        QCOMPARE(mailsIn(kInbox).size(), inboxBefore + 1);
    }

    // A recipient the service does not know gets nothing and stays marked
    // sent; the others are delivered.
    void unknownRecipientsStaySent()
    {
        useProfile("ann");
        const Uid stranger(QUuid::createUuid());
        const QUuid id = saveDraft(QStringLiteral("Two"), {stranger, m_ben}, {}, "<p>2</p>");
        firstOf(EF::sendDraft(store(), id));
        QCOMPARE(mailById(id)->to, (QList<EmailRecipient>{{stranger, EmailSentStatus::sent},
                                                         {m_ben, EmailSentStatus::delivered}}));
        useProfile("ben");
        QCOMPARE(mailsIn(kInbox).first().subject, QStringLiteral("Two"));
    }

    // What is refused, with a clear error and nothing changed.
    void refusedCommands()
    {
        useProfile("ann");
        const QUuid draftId = firstOf(EF::create(store(), std::nullopt, QStringLiteral("x")));
        const QUuid unknown = QUuid::createUuid();
        QCOMPARE(coreErrorOf([&] { firstOf(EF::sendDraft(store(), draftId)); }),
                 QStringLiteral("the mail has no recipients"));
        // A header that names someone else as its author.
        QCOMPARE(coreErrorOf([&] {
                     firstOf(EF::editFields(store(), draftId, EmailFields{m_ben, {m_cleo}, {}, {}, "x"}));
                 }),
                 QStringLiteral("the sender must be the signed-in user"));
        QCOMPARE(mailById(draftId)->to, QList<EmailRecipient>{});
        QCOMPARE(coreErrorOf([&] { firstOf(EF::setRead(store(), unknown, true)); }), QStringLiteral("no such mail"));
        const EmailFolderTag nowhere{EmailFolderTag::Other{"Nope"}};
        QCOMPARE(coreErrorOf([&] { firstOf(EF::setFolder(store(), draftId, nowhere)); }),
                 QStringLiteral("no such folder: Nope"));
        QCOMPARE(coreErrorOf([&] { firstOf(EF::getThreadById(store(), unknown)); }), QStringLiteral("no such thread"));
        QCOMPARE(mailById(unknown), std::nullopt);
        QCOMPARE(firstOf(EF::accessContents(store(), unknown)), std::nullopt);
        firstOf(EF::remove(store(), draftId));
        QCOMPARE(mailById(draftId), std::nullopt);
    }

    // readPart gives back the stored bytes, malformed UTF-8 included; the
    // application's decoder shows replacement characters in their place.
    void bodyBytesComeBackUnchanged()
    {
        static const char kHtml[] = "<p>caf\xc3\xa9 \xff\xfe broken \xc3</p>";
        const QByteArray html(kHtml, sizeof(kHtml) - 1);
        useProfile("ann");
        const QUuid id = saveDraft(QStringLiteral("Bytes"), {m_ben}, {}, html);
        QCOMPARE(body(id), html);
        firstOf(EF::sendDraft(store(), id));
        const QString thread = mailById(id)->threadId.toString();

        useProfile("ben");
        const QList<Email> inbox = mailsIn(kInbox);
        const auto copy = std::find_if(inbox.begin(), inbox.end(),
                                       [&](const Email& e) { return e.threadId.toString() == thread; });
        QVERIFY(copy != inbox.end());
        QCOMPARE(body(copy->id), html);
        const QString text = FC::bodyText(body(copy->id));
        QCOMPARE(text, QStringLiteral("<p>caf\u00e9 \ufffd\ufffd broken \ufffd</p>"));
        // A received mail's contents do not change.
        const PartResult refused = firstOf(FC::replacePart0Bytes(contentsOf(copy->id), "<p>forged</p>"));
        QVERIFY(!refused.isOk());
        QCOMPARE(body(copy->id), html);
    }

    // A draft's parts: the body first, attachments appended from memory and
    // from a file, removed by index, exported; bad indexes fail as results.
    void draftParts()
    {
        useProfile("ann");
        const QUuid id = saveDraft(QStringLiteral("Parts"), {m_ben}, {}, "<p>see attached</p>");
        const EmailFile file = contentsOf(id);
        QTemporaryDir dir;
        QFile source(dir.filePath("notes.txt"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("file bytes");
        source.close();

        const QByteArray bytes("\0\1\2", 3);
        QVERIFY(firstOf(FC::appendPartBytes(file, "a.bin", "application/octet-stream", bytes)).isOk());
        QVERIFY(firstOf(FC::appendPart(file, source.fileName())).isOk());
        QCOMPARE(firstOf(FC::parts(file)),
                 (QList<EmailPart>{{"body.html", "text/html", 19},
                                   {"a.bin", "application/octet-stream", 3},
                                   {"notes.txt", "text/plain", 10}}));
        QVERIFY(firstOf(FC::removePart(file, 1)).isOk());
        QCOMPARE(firstOf(FC::parts(file)).size(), 2);
        QCOMPARE(*firstOf(FC::readPart(file, 1)).bytes(), QByteArray("file bytes"));
        QVERIFY(firstOf(FC::exportPart(file, 1, dir.filePath("out.txt"))).isOk());
        QFile exported(dir.filePath("out.txt"));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QCOMPARE(exported.readAll(), QByteArray("file bytes"));

        QVERIFY(!firstOf(FC::removePart(file, 0)).isOk());
        QVERIFY(!firstOf(FC::removePart(file, 5)).isOk());
        QCOMPARE(firstOf(FC::readPart(file, 5)).bytes(), nullptr);
        QVERIFY(!firstOf(FC::appendPart(file, dir.filePath("missing"))).isOk());
        // Export never writes through a symbolic link.
        QVERIFY(QFile::link(dir.filePath("out.txt"), dir.filePath("link.txt")));
        QVERIFY(!firstOf(FC::exportPart(file, 1, dir.filePath("link.txt"))).isOk());

        // The parts travel with the mail.
        firstOf(EF::sendDraft(store(), id));
        useProfile("ben");
        const QList<Email> inbox = mailsIn(kInbox);
        QCOMPARE(firstOf(FC::parts(contentsOf(inbox.first().id))).size(), 2);
    }

    // User folders: names are case-sensitive, renaming onto an existing
    // name answers false, and removing a folder returns its mail to the
    // mail's natural folder.
    void userFolders()
    {
        useProfile("ann");
        const EmailFolders folders = store();
        firstOf(EF::addFolder(folders, "Work"));
        firstOf(EF::addFolder(folders, "work"));
        QCOMPARE(coreErrorOf([&] { firstOf(EF::addFolder(folders, "Work")); }),
                 QStringLiteral("a folder of that name exists: Work"));
        QList<EmailFolder> names;
        for (const EmailFolderEntry& entry : entriesOf(folders)) {
            names.append(entry.folder);
        }
        QCOMPARE(names.mid(0, 6), (QList<EmailFolder>{kInbox, kArchive, EmailFolder{EmailFolder::Outbox{}}, kSent,
                                                      kDrafts, kTrash}));
        QCOMPARE(names.mid(6), (QList<EmailFolder>{userFolder("Work"), userFolder("work")}));

        QCOMPARE(firstOf(EF::renameFolder(folders, "Work", "work")), false);
        QCOMPARE(firstOf(EF::renameFolder(folders, "Work", "Projects")), true);
        QCOMPARE(coreErrorOf([&] { firstOf(EF::renameFolder(folders, "Work", "Other")); }),
                 QStringLiteral("no such folder: Work"));

        const QUuid sentId = mailsIn(kSent).first().id;
        firstOf(EF::setFolder(folders, sentId, EmailFolderTag{EmailFolderTag::Other{"Projects"}}));
        QCOMPARE(mailById(sentId)->folder, userFolder("Projects"));
        QCOMPARE(mailsIn(userFolder("Projects")).size(), 1);
        QVERIFY(mailsIn(userFolder("projects")).isEmpty());
        firstOf(EF::removeFolder(folders, "Projects"));
        QCOMPARE(mailById(sentId)->folder, kSent);
        firstOf(EF::removeFolder(folders, "work"));
        QCOMPARE(entriesOf(folders).size(), 6);
    }

    // Moves with a tag and back with none, read state and the counters.
    void movesAndReadState()
    {
        useProfile("ben");
        const EmailFolders folders = store();
        const Email mail = mailsIn(kInbox).first();
        const uint64_t unread = folderCount(folders, kInbox);
        QVERIFY(mail.unread);
        firstOf(EF::setRead(folders, mail.id, true));
        QCOMPARE(folderCount(folders, kInbox), unread - 1);
        QVERIFY(!mailById(mail.id)->unread);
        firstOf(EF::setRead(folders, mail.id, false));
        QCOMPARE(folderCount(folders, kInbox), unread);

        struct Move {
            std::optional<EmailFolderTag> tag;
            EmailFolder lands;
        };
        const QList<Move> moves{{EmailFolderTag{EmailFolderTag::Archived{}}, kArchive},
                                {EmailFolderTag{EmailFolderTag::Trash{}}, kTrash},
                                {std::nullopt, kInbox}};
        for (const Move& move : moves) {
            firstOf(EF::setFolder(folders, mail.id, move.tag));
            QCOMPARE(mailById(mail.id)->folder, move.lands);
            QCOMPARE(mailsIn(move.lands).first().id, mail.id);
        }
        // The user's own mail goes back to sent, not to the inbox.
        useProfile("ann");
        const QUuid own = mailsIn(kSent).first().id;
        firstOf(EF::setFolder(store(), own, EmailFolderTag{EmailFolderTag::Trash{}}));
        firstOf(EF::setFolder(store(), own, std::nullopt));
        QCOMPARE(mailById(own)->folder, kSent);
        // A draft kept in the trash lands in sent once it is sent.
        const QUuid kept = saveDraft(QStringLiteral("Kept"), {m_ben}, {}, "<p>k</p>");
        firstOf(EF::setFolder(store(), kept, EmailFolderTag{EmailFolderTag::Trash{}}));
        QCOMPARE(mailById(kept)->folder, kTrash);
        firstOf(EF::sendDraft(store(), kept));
        QCOMPARE(mailById(kept)->folder, kSent);
    }

    // A reply made with the thread id joins the thread; a thread's mails
    // come newest first, of every folder, and the thread list shows it live.
    void repliesJoinTheThread()
    {
        useProfile("ann");
        const QUuid first = saveDraft(QStringLiteral("Lunch?"), {m_ben}, {}, "<p>1</p>");
        firstOf(EF::sendDraft(store(), first));
        const QUuid thread = mailById(first)->threadId;
        StreamProbe<QList<EmailThread>> annThreads(EF::getThreadList(store(), kInbox));
        QVERIFY(annThreads.waitItems(1));

        useProfile("ben");
        const QUuid reply = saveDraft(QStringLiteral("Re: Lunch?"), {m_ann}, {}, "<p>2</p>", thread);
        QCOMPARE(mailById(reply)->threadId, thread);
        firstOf(EF::sendDraft(store(), reply));
        const EmailThread benThread = firstOf(EF::getThreadById(store(), thread));
        QCOMPARE(benThread.id, thread);
        QCOMPARE(benThread.emails.size(), 2);
        QCOMPARE(benThread.emails.at(0).id, reply);
        QCOMPARE(benThread.emails.at(1).subject, QStringLiteral("Lunch?"));
        QVERIFY(benThread.emails.at(0).date >= benThread.emails.at(1).date);

        useProfile("ann");
        // Ann's list may be sent empty before the reply arrives: wait, do not read past it.
        QTRY_VERIFY(!annThreads.items().isEmpty() && !annThreads.items().last().isEmpty()
                    && annThreads.items().last().first().id == thread);
        // The Inbox thread holds Ann's own first mail too, which lies in Sent.
        QCOMPARE(annThreads.items().last().first().emails.size(), 2);
        QCOMPARE(annThreads.items().last().first().emails.at(1).id, first);
        const EmailThread annThread = firstOf(EF::getThreadById(store(), thread));
        QCOMPARE(annThread.emails.size(), 2);
        QCOMPARE(annThread.emails.at(0).subject, QStringLiteral("Re: Lunch?"));
        QCOMPARE(annThread.emails.at(1).id, first);
    }

    // A snapshot of the folder list keeps its entries; the write-only store
    // reads them when asked.
    void snapshotsKeepTheirMoment()
    {
        useProfile("ann");
        StreamProbe<EmailFolders> snapshots(MessagingCalls::emailFolders(test::currentSession()));
        QVERIFY(snapshots.waitItems(1));
        const EmailFolders before = snapshots.items().last();
        firstOf(EF::addFolder(store(), "Later"));
        QVERIFY(snapshots.waitItems(2));
        QCOMPARE(EF::length(before), int64_t(6));
        QCOMPARE(EF::getByIndex(before, 6), std::nullopt);
        QCOMPARE(EF::getByIndex(before, -1), std::nullopt);
        QCOMPARE(EF::length(snapshots.items().last()), int64_t(7));
        QCOMPARE(EF::getByIndex(store(), 6)->folder, userFolder("Later"));
        firstOf(EF::removeFolder(store(), "Later"));
    }

    // The seeding command of tests and benchmarks fills a folder in one
    // transaction: threads of the given size, newest first, bodies as given,
    // every third mail unread; a malformed request changes nothing.
    void seedingFillsAFolder()
    {
        useProfile("cleo");
        const QJsonObject answer = LocalCore::control({{"cmd", "seed_mail"},
                                                       {"folder", "archived"},
                                                       {"count", 7},
                                                       {"perThread", 3},
                                                       {"sender", m_ann.toString()},
                                                       {"body", "<p>seeded</p>"}});
        QCOMPARE(answer.value("threads").toInt(), 3);
        const QList<Email> archived = mailsIn(kArchive);
        QCOMPARE(archived.size(), 7);
        QCOMPARE(archived.first().subject, QStringLiteral("Mail 1"));
        QCOMPARE(archived.first().sender, m_ann);
        QCOMPARE(uidsOf(archived.first().to), QList<Uid>{m_cleo});
        QVERIFY(archived.first().unread);
        QVERIFY(!archived[1].unread);
        QCOMPARE(body(archived.last().id), QByteArray("<p>seeded</p>"));
        const QList<EmailThread> threads = firstOf(EF::getThreadList(store(), kArchive));
        QCOMPARE(threads.size(), 3);
        QCOMPARE(threads.first().emails.size(), 3);
        QCOMPARE(threads.last().emails.size(), 1);

        QVERIFY(LocalCore::control({{"cmd", "seed_mail"}, {"count", 5}, {"folder", "draft"}}).contains("error"));
        QVERIFY(LocalCore::control({{"cmd", "seed_mail"}, {"count", 5}, {"folder", "other"}, {"name", "Nope"}})
                    .contains("error"));
        QCOMPARE(mailsIn(kArchive).size(), 7);
    }

    // Mail sent by another process (another profile's application on the
    // same service) reaches the live inbox of this one.
    void mailFromAnotherProcess()
    {
        useProfile("ann");
        StreamProbe<QList<Email>> inbox(EF::getEmailList(store(), kInbox));
        QVERIFY(inbox.waitItems(1));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MERVANTA_MAIL_TEST_SEND_TO", m_ann.toString());
        environment.insert("MERVANTA_PROFILE_DIR", m_people.profileDir("dan-other-process"));
        environment.insert("MERVANTA_SERVICE_DIR", m_people.accounts().serviceRoot());
        QCOMPARE(test::runProgram(QCoreApplication::applicationFilePath(), {}, environment, test::scaledTimeout(60000)), 0);

        QTRY_VERIFY_WITH_TIMEOUT(!inbox.items().isEmpty() && !inbox.items().last().isEmpty()
                                     && inbox.items().last().first().subject == QStringLiteral("From afar"),
                                 10000);
    }
};

// With MERVANTA_MAIL_TEST_SEND_TO set, the executable plays the other process
// of mailFromAnotherProcess: it signs up a user on its own profile and sends
// one mail to that identifier.
static int sendMailAsAnotherProcess(const QString& recipient)
{
    try {
        test::awaitTask(messagingAppInit(
            []() -> QCoro::Task<AppConfiguration> { co_return test::testConfiguration(); },
            [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        const SigninData dan = LocalAccounts::signUp("dan", "Dan-Pass");
        App::open(dan);
        const EmailFolders folders = store();
        const QString subject = QStringLiteral("From afar");
        const QUuid id = firstOf(EF::create(folders, std::nullopt, subject));
        const Uid to(QUuid::fromString(recipient));
        firstOf(EF::editFields(folders, id, EmailFields{test::accountUid(dan), {to}, {}, {}, subject}));
        firstOf(EF::sendDraft(folders, id));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

MERVANTA_TEST_CHILD_PROCESS("MERVANTA_MAIL_TEST_SEND_TO", sendMailAsAnotherProcess)
MERVANTA_TEST_GUILESS_MAIN(MailStoreTest)

#include "mail_store_test.moc"
