// The mail store over a mail core in memory: the counted start and stop,
// results of an old generation dropped, the end of the session, folders,
// one loader per folder, moving with its undo, the two phases of a
// permanent deletion, read marks, and drafts: saving, the per-draft chain
// and awaiting it, sending and its checks, and a send whose answer was lost.

#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "api/errors/mervanta_error.h"
#include "app/mail/engine/mail_store.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace mail_store_test {

Uid uid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QUuid mailId(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-b000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

const EmailFolder kInbox{EmailFolder::Inbox{}};
const EmailFolder kArchive{EmailFolder::Archived{}};
const EmailFolder kDrafts{EmailFolder::Draft{}};
const EmailFolder kTrash{EmailFolder::Trash{}};

MailDirectoryContact person(int n, const QString& alias)
{
    return MailDirectoryContact{uid(n), alias.section(QLatin1Char('@'), 0, 0), std::nullopt, alias, {}, false,
                                std::nullopt};
}

Email mail(int n, int thread, int sender, QList<int> to, const EmailFolder& folder, int minute, bool unread = false)
{
    Email value;
    value.id = mailId(n);
    value.threadId = mailId(1000 + thread);
    value.sender = uid(sender);
    for (int recipient : to)
        value.to.append(EmailRecipient{uid(recipient), EmailSentStatus::delivered});
    value.subject = QStringLiteral("subject %1").arg(n);
    value.date = QDateTime(QDate(2026, 3, 1), QTime(10, minute), Qt::UTC);
    value.unread = unread;
    value.folder = folder;
    return value;
}

QString text(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Delivers everything queued; nothing here waits for time to pass.
// Runs the events queued so far, and those that work in the thread pool
// (a mail's body is read there) posts when it is done.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

// The test class stays in the helpers' namespace: the test sources of this
// folder compile as one unit, where a file-wide using directive would make
// the other files' helpers of the same name ambiguous.
class MailStoreEngineTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    int m_accessesMade = 0;

    MailStore& store() { return *m_store; }

    // Started, with the user (uid 1, "me@x.org") and Bob (uid 2) known.
    void startWithUser()
    {
        store().start();
        settle();
        QVERIFY(store().ready());
        m_core->contactStreams.last()->addItem(snapshotOf({person(2, QStringLiteral("bob@x.org"))}));
        settle();
    }

    MailContactSnapshot snapshotOf(const QList<MailDirectoryContact>& contacts)
    {
        return MailContactSnapshot{contacts.size(),
                                   [contacts](int64_t index) { return FakeMailAccess::answer(contacts[index]); }};
    }

    // The inbox listed once and answered with these mails, one row each.
    QList<MailConversation> inboxRows(const QList<Email>& mails)
    {
        store().setGroupByThread(false);
        (void)store().list(kInbox);
        m_core->mailLists.last().second->addItem(mails);
        settle();
        return store().list(kInbox, MailListFilter{{}, std::nullopt, false, false});
    }

    std::shared_ptr<MailDraft> draftTo(QStringList to, QStringList bcc = {})
    {
        auto draft = std::make_shared<MailDraft>();
        draft->recipients = std::move(to);
        draft->bcc = std::move(bcc);
        draft->topic = QStringLiteral("Hello");
        draft->body = QJsonArray{QJsonObject{{"insert", "Hi there\n"}}};
        return draft;
    }

private slots:
    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{uid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt};
        m_core->users.insert(uid(3), person(3, QStringLiteral("carol@x.org")));
        m_store = std::make_unique<MailStore>();
        m_accessesMade = 0;
        store().setCoreAccessFactory([this] {
            ++m_accessesMade;
            return std::make_unique<FakeMailAccess>(m_core);
        });
        store().directory().uidText = [](const Uid& value) { return text(value.value()); };
    }

    void cleanup()
    {
        m_store.reset();
        settle();
    }

    void twoStartsAndOneStopKeepTheStoreRunning()
    {
        store().start();
        store().start();
        settle();
        QCOMPARE(m_core->folderStreams.size(), 1); // one subscription step
        QCOMPARE(store().directory().me().address, QStringLiteral("me@x.org"));
        store().stop();
        QCOMPARE(store().startCount(), 1);
        QVERIFY(!m_core->folderStreams.last()->isCancelled());
        store().stop();
        QCOMPARE(store().startCount(), 0);
        QVERIFY(m_core->folderStreams.last()->isCancelled());
        QVERIFY(m_core->contactStreams.last()->isCancelled());
        QCOMPARE(store().directory().me().address, QStringLiteral("me"));
        const int generation = store().generation();
        store().stop(); // without a start: nothing
        QCOMPARE(store().startCount(), 0);
        QCOMPARE(store().generation(), generation);
    }

    void foldersBeforeTheFirstSnapshotAreTheSixSystemFolders()
    {
        startWithUser();
        QCOMPARE(store().folders().size(), 6);
        QCOMPARE(store().folders()[1].folder, kArchive);
        QCOMPARE(store().count(EmailFolder{EmailFolder::Other{"nowhere"}}), 0);
        const EmailFolder work{EmailFolder::Other{QStringLiteral("Work")}};
        m_core->folderStreams.last()->addItem({EmailFolderEntry{kInbox, 3, 9}, EmailFolderEntry{work, 1, 1}});
        settle();
        QCOMPARE(store().count(kInbox), 3);
        QCOMPARE(store().customFolders(), QStringList{"Work"});
        // A user folder that leaves the list is no longer watched.
        (void)store().list(work);
        QCOMPARE(m_core->threadLists.size(), 1);
        m_core->folderStreams.last()->addItem({EmailFolderEntry{kInbox, 3, 9}});
        settle();
        QVERIFY(m_core->threadLists.last().second->isCancelled());
    }

    // The loader looks up unknown participants one at a time; a stop while
    // it waits drops its result and notifies nobody for it.
    void aStopDuringALoadDropsItsResult()
    {
        startWithUser();
        m_core->lookupsHang = true;
        (void)store().list(kInbox);
        m_core->threadLists.last().second->addItem({EmailThread{mailId(1001), {}, {mail(1, 1, 3, {1}, kInbox, 1)}}});
        settle();
        QCOMPARE(m_core->lookups.size(), 1);
        QVERIFY(store().list(kInbox).isEmpty());
        store().stop();
        settle();
        QSignalSpy changed(&store(), &MailStore::changed);
        m_core->lookups.first().second->addItem(person(3, QStringLiteral("carol@x.org")));
        settle();
        QCOMPARE(changed.size(), 0);
        QVERIFY(!store().directory().contains(QStringLiteral("carol@x.org")));
        // The next start watches afresh.
        m_core->lookupsHang = false;
        store().start();
        settle();
        (void)store().list(kInbox);
        QCOMPARE(m_core->threadLists.size(), 2);
    }

    // Lists that arrive while a load waits are built once, from the newest.
    void aBurstOfListsIsBuiltOnceFromTheNewest()
    {
        startWithUser();
        m_core->lookupsHang = true;
        store().setGroupByThread(false);
        (void)store().list(kInbox);
        auto& stream = m_core->mailLists.last().second;
        stream->addItem({mail(1, 1, 3, {1}, kInbox, 1)});
        settle();
        stream->addItem({mail(2, 2, 2, {1}, kInbox, 2)});
        stream->addItem({mail(2, 2, 2, {1}, kInbox, 2), mail(3, 3, 2, {1}, kInbox, 3)});
        QSignalSpy changed(&store(), &MailStore::changed);
        m_core->lookups.first().second->addItem(person(3, QStringLiteral("carol@x.org")));
        settle();
        // The list being loaded, then only the newest of the two that came
        // meanwhile.
        QCOMPARE(changed.size(), 2);
        const QList<MailConversation> rows = store().list(kInbox);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().messages.first().from, QStringLiteral("bob@x.org"));
        QCOMPARE(m_core->lookups.size(), 1);
    }

    void switchingGroupingKeepsDraftsAndRebuildsTheRest()
    {
        startWithUser();
        (void)store().list(kInbox);
        (void)store().list(kDrafts);
        QCOMPARE(m_core->threadLists.size(), 1);
        QCOMPARE(m_core->mailLists.size(), 1);
        store().setGroupByThread(false);
        QVERIFY(m_core->threadLists.last().second->isCancelled());
        QVERIFY(!m_core->mailLists.last().second->isCancelled());
        (void)store().list(kInbox);
        QCOMPARE(m_core->mailLists.size(), 2);
        QCOMPARE(m_core->mailLists.last().first, kInbox);
    }

    // Three rows moved, the second refused: the first goes back, the rows
    // come back, and the caller hears the failure.
    void aFailedMovePutsBackWhatMoved()
    {
        startWithUser();
        const QList<MailConversation> rows = inboxRows(
            {mail(1, 1, 2, {1}, kInbox, 1), mail(2, 2, 2, {1}, kInbox, 2), mail(3, 3, 2, {1}, kInbox, 3)});
        QCOMPARE(rows.size(), 3);
        m_core->failing.insert(QStringLiteral("setFolder ") + text(mailId(2)));
        m_core->calls.clear();
        QVERIFY_THROWS_EXCEPTION(MervantaError, test::awaitTask(store().move(rows, kArchive)));
        QCOMPARE(m_core->calls, (QStringList{"setFolder " + text(mailId(1)), "setFolder " + text(mailId(2)),
                                             "setFolder " + text(mailId(1))}));
        QCOMPARE(store().list(kInbox).size(), 3);

        m_core->failing.clear();
        const MailUndoData undo = test::awaitTask(store().move(rows, kArchive));
        QCOMPARE(undo.size(), 3);
        QVERIFY(!undo.first().second.has_value()); // back to the inbox
        QVERIFY(store().list(kInbox).isEmpty());
        // Rows already in the target, or in Drafts, are not moved.
        QVERIFY(test::awaitTask(store().move(rows, kArchive)).isEmpty());
    }

    void restoreReportsWhatItCouldNotPutBack()
    {
        startWithUser();
        m_core->failing.insert(QStringLiteral("setFolder ") + text(mailId(2)));
        const MailUndoData undo{{mailId(1), std::nullopt},
                                {mailId(2), EmailFolderTag{EmailFolderTag::Trash{}}},
                                {mailId(3), std::nullopt}};
        const MailUndoData failed = test::awaitTask(store().restore(undo));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first, mailId(2));
        QCOMPARE(m_core->count(QStringLiteral("setFolder")), 3);
    }

    // Hidden rows leave the lists; a commit removes each mail once, and a
    // row whose removal failed is reported and comes back.
    void aPermanentDeletionCommitsOnceAndReportsFailures()
    {
        startWithUser();
        const QList<MailConversation> rows =
            inboxRows({mail(1, 1, 2, {1}, kInbox, 1), mail(2, 2, 2, {1}, kInbox, 2)});
        store().hideForDelete(rows);
        QVERIFY(store().list(kInbox).isEmpty());
        QVERIFY(!store().conversation(kInbox, rows.first().keyText()));
        store().undoDelete({rows.first()});
        QCOMPARE(store().list(kInbox).size(), 1);
        store().hideForDelete(rows);

        m_core->failing.insert(QStringLiteral("remove ") + text(mailId(2)));
        const QList<MailConversation> failed = test::awaitTask(store().commitDelete(rows));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().anchor, mailId(2));
        QCOMPARE(store().list(kInbox).size(), 1);
        QCOMPARE(store().list(kInbox).first().anchor, mailId(2));
        QVERIFY(test::awaitTask(store().commitDelete(rows)).isEmpty());
        QCOMPARE(m_core->count(QStringLiteral("remove")), 2);
    }

    void markingUnreadTouchesTheNewestMailFromSomeoneElse()
    {
        startWithUser();
        (void)store().list(kInbox);
        Email mine = mail(3, 1, 1, {2}, EmailFolder{EmailFolder::Sent{}}, 9);
        m_core->threadLists.last().second->addItem(
            {EmailThread{mailId(1001), {}, {mine, mail(2, 1, 2, {1}, kInbox, 5), mail(1, 1, 2, {1}, kInbox, 1, true)}}});
        settle();
        const QList<MailConversation> rows = store().list(kInbox);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().messages.size(), 3);
        test::awaitTask(store().setRead(rows, false));
        QCOMPARE(m_core->calls.filter("setUnread"), QStringList{"setUnread " + text(mailId(2))});
        test::awaitTask(store().setRead(rows, true));
        QCOMPARE(m_core->calls.filter("setRead"), QStringList{"setRead " + text(mailId(1))});
        MailConversation draftRow = rows.first();
        draftRow.folder = kDrafts;
        m_core->calls.clear();
        test::awaitTask(store().setRead({draftRow}, true));
        QVERIFY(m_core->calls.isEmpty());
    }

    void savingWithoutContentRemovesTheCoreMail()
    {
        startWithUser();
        auto draft = std::make_shared<MailDraft>();
        QSignalSpy changed(&store(), &MailStore::changed);
        test::awaitTask(store().saveDraft(draft));
        QVERIFY(m_core->calls.isEmpty());
        QCOMPARE(changed.size(), 0);

        draft->topic = QStringLiteral("Plans");
        test::awaitTask(store().saveDraft(draft));
        QVERIFY(draft->email);
        const QString id = text(*draft->email);
        QCOMPARE(m_core->calls, (QStringList{"create", "setRead " + id, "editFields " + id, "accessContents " + id,
                                             "replacePart0 " + id}));
        QVERIFY(m_core->files.value(*draft->email).first().bytes.startsWith("<div data-mail-format"));

        draft->topic.clear();
        test::awaitTask(store().saveDraft(draft));
        QVERIFY(!draft->email);
        QCOMPARE(m_core->calls.last(), "remove " + id);
    }

    // A draft's operations run one at a time in call order; a failed one
    // does not hold up the next, and its failure reaches only its caller.
    void aDraftsOperationsRunInOrder()
    {
        startWithUser();
        ManualClock clock;
        Clock::install(&clock);
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        m_core->hanging.insert(QStringLiteral("create"));
        bool firstFailed = false;
        bool secondDone = false;
        auto first = [](MailStore& store, std::shared_ptr<MailDraft> draft, bool& failed) -> QCoro::Task<void> {
            try {
                co_await store.saveDraft(draft);
            } catch (const MervantaError&) {
                failed = true;
            }
        }(store(), draft, firstFailed);
        auto second = [](MailStore& store, std::shared_ptr<MailDraft> draft, bool& done) -> QCoro::Task<void> {
            co_await store.discardDraft(draft);
            done = true;
        }(store(), draft, secondDone);
        settle();
        QVERIFY(!secondDone);
        clock.advance(std::chrono::milliseconds(9999));
        settle();
        QVERIFY(!firstFailed);
        // The create times out after 10 s on the application clock; the
        // discard then runs and finds no core mail.
        clock.advance(std::chrono::milliseconds(1));
        settle();
        Clock::install(nullptr);
        QVERIFY(firstFailed);
        QVERIFY(secondDone);
        QCOMPARE(m_core->calls, QStringList{"create"});
        m_core->hanging.clear();
        test::awaitTask(store().saveDraft(draft));
        QVERIFY(draft->email);
    }

    // Awaiting a draft's chain: done once every operation queued before has
    // run, whatever its outcome; at once when nothing is queued.
    void settledWaitsForTheDraftsQueuedOperations()
    {
        startWithUser();
        ManualClock clock;
        Clock::install(&clock);
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        m_core->hanging.insert(QStringLiteral("create"));
        auto saving = [](MailStore& store, std::shared_ptr<MailDraft> draft) -> QCoro::Task<void> {
            try {
                co_await store.saveDraft(draft);
            } catch (...) {
            }
        }(store(), draft);
        bool settled = false;
        auto waiting = [](MailStore& store, std::shared_ptr<MailDraft> draft, bool& settled) -> QCoro::Task<void> {
            co_await store.settled(draft);
            settled = true;
        }(store(), draft, settled);
        settle();
        QVERIFY(!settled);
        // The create times out after 10 s; the failed save settles the chain.
        clock.advance(std::chrono::milliseconds(10000));
        settle();
        Clock::install(nullptr);
        QVERIFY(settled);
        QVERIFY(!draft->email);
        test::awaitTask(store().settled(draftTo({})));
        QCOMPARE(m_core->calls, QStringList{"create"});
    }

    void sendingChecksBeforeAnythingIsSaved()
    {
        startWithUser();
        const auto errorOf = [this](std::shared_ptr<MailDraft> draft) {
            try {
                test::awaitTask(store().send(draft, QStringLiteral("(No subject)")));
            } catch (const MailSendException& failure) {
                return std::optional<MailSendError>(failure.error());
            }
            return std::optional<MailSendError>();
        };
        QCOMPARE(errorOf(draftTo({})), std::optional(MailSendError::noRecipients));
        QCOMPARE(errorOf(draftTo({QStringLiteral("bob@x.org"), QStringLiteral("nobody@x.org")})),
                 std::optional(MailSendError::invalidAddress));
        auto empty = draftTo({QStringLiteral("bob@x.org")});
        empty->topic = QStringLiteral("  ");
        empty->body = QJsonArray{QJsonObject{{"insert", "\n"}}};
        QCOMPARE(errorOf(empty), std::optional(MailSendError::empty));
        QVERIFY(m_core->calls.isEmpty());

        // Only a blind copy, and a blank subject stored as the given text.
        auto blind = draftTo({}, {QStringLiteral("Bob@X.org ")});
        blind->topic = QStringLiteral(" ");
        QCOMPARE(errorOf(blind), std::optional<MailSendError>());
        QVERIFY(!blind->email);
        QCOMPARE(m_core->fields.last().subject, QStringLiteral("(No subject)"));
        QCOMPARE(m_core->fields.last().bcc, QList<Uid>{uid(2)});
        QVERIFY(m_core->fields.last().to.isEmpty());
        QCOMPARE(m_core->count(QStringLiteral("sendDraft")), 1);
    }

    // The core delivered the mail but its answer never came: the retry
    // finds it sent instead of failing on every later try.
    void aSendWhoseAnswerWasLostCountsAsSentOnRetry()
    {
        startWithUser();
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        test::awaitTask(store().saveDraft(draft));
        const QUuid id = *draft->email;
        m_core->hanging.insert(QStringLiteral("sendDraft ") + text(id));
        ManualClock clock;
        Clock::install(&clock);
        std::optional<MailSendError> error;
        auto sending = [](MailStore& store, std::shared_ptr<MailDraft> draft,
                          std::optional<MailSendError>& error) -> QCoro::Task<void> {
            try {
                co_await store.send(draft, QStringLiteral("(No subject)"));
            } catch (const MailSendException& failure) {
                error = failure.error();
            }
        }(store(), draft, error);
        settle();
        clock.advance(std::chrono::milliseconds(10000));
        settle();
        Clock::install(nullptr);
        QCOMPARE(error, std::optional(MailSendError::failed));
        QCOMPARE(draft->email, std::optional(id));

        m_core->hanging.clear();
        test::awaitTask(store().send(draft, QStringLiteral("(No subject)")));
        QVERIFY(!draft->email);
        QCOMPARE(m_core->count(QStringLiteral("sendDraft")), 1);
    }

    // Chat files are appended one by one, progress announcing each; a file
    // whose bytes cannot be read ends the run with its name, and what was
    // appended before it shows in the draft.
    void chatFilesBecomeTheDraftsAttachments_data()
    {
        QTest::addColumn<int>("unreadable");
        QTest::newRow("all three read") << -1;
        QTest::newRow("the second cannot be read") << 1;
    }
    void chatFilesBecomeTheDraftsAttachments()
    {
        QFETCH(int, unreadable);
        startWithUser();
        const QList<MailChatFile> files{
            {AttachmentReady(), mailId(901), QStringLiteral("plan.pdf"), QStringLiteral("application/pdf")},
            {AttachmentReady(), mailId(902), QStringLiteral("photo.jpg"), QStringLiteral("image/jpeg")},
            {AttachmentReady(), mailId(903), QStringLiteral("notes.txt"), QStringLiteral("text/plain")}};
        store().setChatFileReader([files, unreadable](MailChatFile file) -> QCoro::Task<std::optional<QByteArray>> {
            if (unreadable >= 0 && file.id == files[unreadable].id)
                co_return std::nullopt;
            co_return file.name.toUtf8();
        });
        auto draft = std::make_shared<MailDraft>();
        QList<int> progress;
        QString failure;
        auto attaching = [](MailStore& store, std::shared_ptr<MailDraft> draft, QList<MailChatFile> files,
                            QList<int>& progress, QString& failure) -> QCoro::Task<void> {
            const std::function<void(int)> announce = [&progress](int index) { progress.append(index); };
            try {
                co_await store.attachChatFiles(draft, files, announce);
            } catch (const MervantaError& error) {
                failure = error.message();
            }
        };
        test::awaitTask(attaching(store(), draft, files, progress, failure));
        // The empty draft got its core mail first.
        QVERIFY(draft->email);
        const int appended = unreadable < 0 ? 3 : unreadable;
        QCOMPARE(progress.size(), unreadable < 0 ? 3 : unreadable + 1);
        QCOMPARE(draft->attachments.size(), appended);
        for (int index = 0; index < appended; ++index) {
            QCOMPARE(draft->attachments[index].name, files[index].name);
            QCOMPARE(draft->attachments[index].type, files[index].mimeType);
            QCOMPARE(draft->attachments[index].index, index + 1);
            QCOMPARE(m_core->files.value(*draft->email)[index + 1].bytes, files[index].name.toUtf8());
        }
        if (unreadable >= 0)
            QVERIFY2(failure.contains(files[unreadable].name), qPrintable(failure));
        else
            QVERIFY(failure.isEmpty());
    }

    // Forwarding copies the source's attachments, bytes and types, into
    // the draft; a source without attachments adds nothing.
    void forwardingCopiesTheSourcesAttachments()
    {
        startWithUser();
        const QUuid source = mailId(50);
        m_core->files.insert(source, {{QStringLiteral("body.html"), QStringLiteral("text/html"),
                                       QByteArray("<div data-mail-format><p>See attached</p></div>")},
                                      {QStringLiteral("map.png"), QStringLiteral("image/png"), QByteArray("PNG")},
                                      {QStringLiteral("list.txt"), QStringLiteral("text/plain"), QByteArray("milk")}});
        MailMessage message;
        message.id = source;
        auto draft = draftTo({QStringLiteral("bob@x.org")});
        test::awaitTask(store().forward(draft, message));
        QVERIFY(draft->email);
        QCOMPARE(draft->attachments.size(), 2);
        const auto parts = m_core->files.value(*draft->email);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[1].name, QStringLiteral("map.png"));
        QCOMPARE(parts[1].type, QStringLiteral("image/png"));
        QCOMPARE(parts[1].bytes, QByteArray("PNG"));
        QCOMPARE(parts[2].bytes, QByteArray("milk"));

        const QUuid bare = mailId(51);
        m_core->files.insert(bare, {{QStringLiteral("body.html"), QStringLiteral("text/html"), QByteArray("<p>Hi</p>")}});
        message.id = bare;
        auto second = draftTo({QStringLiteral("bob@x.org")});
        test::awaitTask(store().forward(second, message));
        QVERIFY(second->email);
        QVERIFY(second->attachments.isEmpty());
        QCOMPARE(m_core->count(QStringLiteral("appendPartBytes")), 2);
    }

    // An undo taken while started still goes through the access it was
    // taken with after the store stopped; the store opens no new one.
    void restoreGoesThroughTheGivenAccess()
    {
        startWithUser();
        const std::shared_ptr<MailCoreAccess> handle = store().coreAccess();
        const int made = m_accessesMade;
        store().stop();
        const MailUndoData undo{{mailId(7), std::nullopt}};
        const MailUndoData failed = test::awaitTask(store().restore(undo, handle));
        QVERIFY(failed.isEmpty());
        QCOMPARE(m_core->calls.last(), QStringLiteral("setFolder ") + text(mailId(7)));
        QCOMPARE(m_accessesMade, made);
    }

    // Waiting for the store: the own-contact step ends by its answer or its
    // 10 s limit, and a wait shorter than that gives up first.
    void waitingUntilTheStoreIsReady()
    {
        m_core->me.reset();
        ManualClock clock;
        Clock::install(&clock);
        store().start();
        settle();
        std::optional<bool> longWait;
        std::optional<bool> shortWait;
        auto waiting = [](MailStore& store, std::chrono::milliseconds limit,
                          std::optional<bool>& result) -> QCoro::Task<void> {
            result = co_await store.waitReady(limit);
        };
        auto first = waiting(store(), std::chrono::milliseconds(15000), longWait);
        auto second = waiting(store(), std::chrono::milliseconds(5000), shortWait);
        settle();
        clock.advance(std::chrono::milliseconds(5000));
        settle();
        QCOMPARE(shortWait, std::optional(false));
        QVERIFY(!longWait);
        clock.advance(std::chrono::milliseconds(5000));
        settle();
        Clock::install(nullptr);
        QCOMPARE(longWait, std::optional(true));
        QVERIFY(store().ready());
        QVERIFY(test::awaitTask(store().waitReady(std::chrono::milliseconds(1))));
    }

    // The session ended while the workspace still holds the store: every
    // cache, row and the directory go, and the old generation's answers
    // change nothing.
    void theEndOfTheSessionDropsEverything()
    {
        store().start();
        store().start();
        startWithUser();
        const QList<MailConversation> rows = inboxRows({mail(1, 1, 2, {1}, kInbox, 1)});
        QCOMPARE(rows.size(), 1);
        m_core->lookupsHang = true;
        (void)store().list(kTrash);
        m_core->mailLists.last().second->addItem({mail(5, 5, 3, {1}, kTrash, 1)});
        settle();
        const int accesses = m_accessesMade;

        // Signing out ends the session's services.
        CoreService::instance().setServicesReady(true);
        CoreService::instance().setServicesReady(false);
        QCOMPARE(store().startCount(), 0);
        QCOMPARE(store().directory().me().address, QStringLiteral("me"));
        QVERIFY(!store().directory().contains(QStringLiteral("bob@x.org")));
        QVERIFY(store().list(kInbox).isEmpty());
        QVERIFY(m_core->mailLists.first().second->isCancelled());
        m_core->lookups.first().second->addItem(person(3, QStringLiteral("carol@x.org")));
        settle();
        QVERIFY(!store().directory().contains(QStringLiteral("carol@x.org")));
        // The holders' stops change nothing; a new start takes a new access.
        store().stop();
        QCOMPARE(store().startCount(), 0);
        store().start();
        settle();
        QCOMPARE(m_accessesMade, accesses + 1);
    }
};

} // namespace mail_store_test

using mail_store_test::MailStoreEngineTest;
MERVANTA_TEST_MAIN(MailStoreEngineTest)
#include "tst_mail_store.moc"
