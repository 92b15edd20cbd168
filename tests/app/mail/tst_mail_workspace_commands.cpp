// The mail workspace's commands over a mail core in memory: the move
// targets by folder, moving with undo (and what failed), delete by folder,
// permanent deletion that commits when its notice closes, emptying the
// Trash, the read state, and the compose sessions closed on the way.

#include "api/async/uncaught_error_hook.h"
#include "app/core/preferences.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/states/mail_workspace_state.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace mail_workspace_commands_test {

// The same constants feed the folder list that workspace() delivers, the mails and the expected
// results. Work and Travel are both EmailFolder::Other and differ only in the name they carry.
const EmailFolder kInbox{EmailFolder::Inbox{}};
const EmailFolder kArchive{EmailFolder::Archived{}};
const EmailFolder kOutbox{EmailFolder::Outbox{}};
const EmailFolder kSent{EmailFolder::Sent{}};
const EmailFolder kDrafts{EmailFolder::Draft{}};
const EmailFolder kTrash{EmailFolder::Trash{}};
const EmailFolder kWork{EmailFolder::Other{QStringLiteral("Work")}};
const EmailFolder kTravel{EmailFolder::Other{QStringLiteral("Travel")}};

// Runs the events queued so far, and those that work in the thread pool
// (a mail's body is read there) posts when it is done.
void settle()
{
    // One pass is not enough: an event handled here can start new pool work, whose result is again
    // posted as an event. Each pass first waits for the pool and then delivers what it posted. The
    // bound of 20 ends the loop without checking that nothing is left, so a longer chain of
    // follow-ups would still be pending on return.
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

// Builds a fixed, readable UUID, so expected values can be written down in advance. `block` fills
// the fourth group and must have exactly four digits, because it is not padded; `n` is padded with
// zeros to twelve. numbered(8100, 1) gives 00000000-0000-4000-8100-000000000001. Separate blocks
// keep the kinds apart: 8100 for mails, 8200 for threads, 8300 for users and 8900 for the drafts
// of inline replies.
QUuid numbered(int block, int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-%1-%2").arg(block).arg(n, 12, 10, QLatin1Char('0')));
}

// The id of mail `n` as the tests pass it to the workspace as a conversation key, and as it ends
// the core's recorded calls, such as "setFolder " + idText(1). It serves as a row's key because
// show() turns grouping by thread off.
QString idText(int n)
{
    return numbered(8100, n).toString(QUuid::WithoutBraces);
}

// Mail `n` of thread `thread` (else its own) from user 2 to user 1.
Email mail(int n, const EmailFolder& folder, bool unread = false, int thread = 0)
{
    Email value;
    value.id = numbered(8100, n);
    // Thread 0 stands for "its own", so mail(3, folder) gets thread 3, while emptyingTheTrash()
    // passes 7 for three mails to put them in one thread.
    value.threadId = numbered(8200, thread ? thread : n);
    value.sender = Uid(numbered(8300, 2));
    value.to.append(EmailRecipient{Uid(numbered(8300, 1)), EmailSentStatus::delivered});
    value.subject = QStringLiteral("subject %1").arg(n);
    // The mail's number is its minute, so mail 2 is one minute newer than mail 1 and no two
    // numbers share a date. `n` has to stay below 60, or the QTime is invalid.
    value.date = QDateTime(QDate(2026, 3, 1), QTime(10, n), Qt::UTC);
    value.unread = unread;
    // Derived from the folder so that the flag and the folder cannot disagree in a test mail.
    value.draft = MailFolder::isDrafts(folder);
    value.folder = folder;
    return value;
}

// Turns folders into strings that a failed QCOMPARE can print. A named folder gives its own name;
// any other gives the name of its variant, so kArchive becomes "archived" and not the label
// "Archive" that the menu shows.
QStringList folderIds(const QList<EmailFolder>& folders)
{
    QStringList ids;
    for (const EmailFolder& folder : folders)
        ids << (folder.otherName() ? *folder.otherName() : QString::fromLatin1(EmailFolder::variantNames[folder.value.index()]));
    return ids;
}

// Each test starts from the fresh core, store and preferences of init(), builds its state with
// workspace(), fills a folder with show(), and then acts on the state. Results are read in three
// places: the calls the core recorded, the notices the state emitted, and the rows the store
// lists.
class MailWorkspaceCommandsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<Preferences> m_preferences;

    // Returns a state whose folder list has already arrived. The order of the entries matters: the
    // expected move targets and menus list Work before Travel, as here. Call it once per test and
    // before show(), and let the state go before cleanup() destroys the store it was built on.
    std::unique_ptr<MailWorkspaceState> workspace()
    {
        auto state = std::make_unique<MailWorkspaceState>(*m_store, *m_preferences);
        state->setWidth(1000);
        state->setWindowWidth(1000);
        settle();
        // The stream is there to take from only once the request for folders has run, hence the
        // settle() before it; last() on an empty list is not allowed. The second settle() carries
        // the entries into the store.
        m_core->folderStreams.last()->addItem(
            {EmailFolderEntry{kInbox, 0, 0}, EmailFolderEntry{kArchive, 0, 0}, EmailFolderEntry{kOutbox, 0, 0},
             EmailFolderEntry{kSent, 0, 0}, EmailFolderEntry{kDrafts, 0, 0}, EmailFolderEntry{kTrash, 0, 0},
             EmailFolderEntry{kWork, 0, 0}, EmailFolderEntry{kTravel, 0, 0}});
        settle();
        return state;
    }

    // Shows `folder` of one row per mail holding `mails`.
    void show(MailWorkspaceState& state, const EmailFolder& folder, const QList<Email>& mails)
    {
        // Without grouping the store asks the core for single mails, so the answer below has to go
        // into mailLists. A grouped store would ask through threadLists, as emptyingTheTrash()
        // shows.
        m_store->setGroupByThread(false);
        state.pickFolder(folder);
        (void)m_store->list(folder);
        // The list() call before this is made only for its request, and its result is dropped. The
        // request has to reach the core first, or last() would pick the stream of a folder shown
        // earlier and the mails would land there.
        settle();
        m_core->mailLists.last().second->addItem(mails);
        settle();
    }

    // The texts of all notices since the spy was made, in order. Comparing the whole list also
    // catches a notice too many, which a look at the last one would miss.
    QStringList texts(const QSignalSpy& notices) const
    {
        QStringList shown;
        for (const QList<QVariant>& notice : notices)
            shown << notice.first().toString();
        return shown;
    }

private slots:
    void initTestCase()
    {
        // Several tests make core calls fail on purpose. Errors that reach the uncaught handler
        // are dropped for the whole run, so that they do not disturb the test that caused them or
        // a later one.
        setUncaughtErrorHandler([](std::exception_ptr) {});
    }

    // Qt Test runs this before every test function and again for every data row, so recorded
    // calls, failures and streams never carry over and counts start at zero.
    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        // User 1 is the account's owner and user 2 is Bob, matching the recipient and the sender
        // that mail() fills in.
        m_core->me = MailDirectoryMe{Uid(numbered(8300, 1)), QStringLiteral("me@x.org"), QStringLiteral("Me"),
                                     std::nullopt};
        m_core->users.insert(Uid(numbered(8300, 2)),
                             MailDirectoryContact{Uid(numbered(8300, 2)), QStringLiteral("Bob"), std::nullopt,
                                                  QStringLiteral("bob@x.org"), {}, false, std::nullopt});
        m_store = std::make_unique<MailStore>();
        // Every access the store creates shares the one core, so a test can steer and inspect them
        // all through m_core. The lambda reads m_core when it is called, which is why the core is
        // made before the store.
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        m_store->directory().uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
        m_preferences = std::make_unique<Preferences>();
    }

    // The order matters. Compose sessions were built on the store, so they are closed first, and
    // work still under way finishes while the store exists. The last settle() runs whatever the
    // store's destruction left in the queue.
    void cleanup()
    {
        MailComposeSession::closeDetached();
        settle();
        m_store.reset();
        settle();
    }

    // Every row leaves out the folder being shown, and none offers Sent, Drafts or Outbox. System
    // folders come first, then the named ones in the order of the folder list.
    void moveTargetsByFolder_data()
    {
        QTest::addColumn<EmailFolder>("shown");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("Inbox") << kInbox << QStringList{"archived", "trash", "Work", "Travel"};
        QTest::newRow("Sent: no Inbox") << kSent << QStringList{"archived", "trash", "Work", "Travel"};
        QTest::newRow("Archive") << kArchive << QStringList{"inbox", "trash", "Work", "Travel"};
        QTest::newRow("Trash: Archive and named only") << kTrash << QStringList{"archived", "Work", "Travel"};
        QTest::newRow("named") << kWork << QStringList{"inbox", "archived", "trash", "Travel"};
    }

    // The move menu's folders; a drop is accepted exactly on them.
    void moveTargetsByFolder()
    {
        QFETCH(EmailFolder, shown);
        QFETCH(QStringList, targets);
        auto state = workspace();
        state->pickFolder(shown);
        QCOMPARE(folderIds(state->moveTargets()), targets);
        // acceptsDrop() takes an index into the store's folder list. Going through all entries
        // checks the refusals as well as the acceptances, so the menu and the drop rule cannot
        // drift apart.
        const QList<EmailFolderEntry> entries = m_store->folders();
        for (int index = 0; index < entries.size(); ++index)
            QCOMPARE(state->acceptsDrop(index), state->moveTargets().contains(entries[index].folder));
    }

    // System targets first, a divider, the named folders, a divider and
    // "New folder".
    void theMoveMenuFromTrash()
    {
        auto state = workspace();
        state->pickFolder(kTrash);
        QStringList labels;
        for (const QVariant& entry : state->moveMenu()) {
            const QVariantMap map = entry.toMap();
            labels << (map.value("divider").toBool() ? QStringLiteral("-") : map.value("label").toString());
        }
        // From Trash the system group holds Archive alone, yet the divider after it stays.
        QCOMPARE(labels, (QStringList{"Archive", "-", "Work", "Travel", "-", "New folder"}));
        QCOMPARE(state->moveMenu().last().toMap().value("value").toString(), QStringLiteral("new-folder"));
    }

    // The menu is written as one string: values separated by spaces, "-" for a divider, and the
    // delete entry followed by a colon and its label. The label may itself contain a space, as in
    // "Delete Permanently". The first entry is the opposite of the mail's state, so an unread mail
    // offers "read".
    void rowMenuByFolder_data()
    {
        QTest::addColumn<EmailFolder>("folder");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("entries");
        QTest::newRow("Inbox, unread") << kInbox << true
                                       << "read - reply reply-all forward - archive move delete:Delete select";
        QTest::newRow("Trash") << kTrash << false
                               << "unread - reply reply-all forward - restore archive move "
                                  "delete:Delete Permanently select";
        QTest::newRow("Archive") << kArchive << false
                                 << "unread - reply reply-all forward - move delete:Delete select";
        QTest::newRow("Outbox") << kOutbox << false << "unread - reply reply-all forward - select";
    }

    // A conversation row's menu by folder (delete with its label).
    void rowMenuByFolder()
    {
        QFETCH(EmailFolder, folder);
        QFETCH(bool, unread);
        QFETCH(QString, entries);
        auto state = workspace();
        show(*state, folder, {mail(1, folder, unread)});
        QStringList values;
        for (const QVariant& entry : state->rowMenu(idText(1))) {
            const QVariantMap map = entry.toMap();
            const QString value = map.value("value").toString();
            values << (map.value("divider").toBool() ? QStringLiteral("-")
                       : value == QLatin1String("delete") ? value + ":" + map.value("label").toString()
                                                          : value);
        }
        QCOMPARE(values.join(' '), entries);
        // A key that matches no row gives an empty menu, not one with entries that would act on
        // nothing.
        QVERIFY(state->rowMenu(QStringLiteral("unknown")).isEmpty());
    }

    // Moving the open conversation closes the reader; undo puts the mail
    // back and reopens it. A failed move, and an undo that cannot put the
    // mail back, say "Couldn't move the selected mail".
    void moveWithUndo()
    {
        auto state = workspace();
        show(*state, kInbox, {mail(1, kInbox), mail(2, kInbox)});
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        state->setOpenKey(idText(1));
        state->setReaderShown(true);
        state->setSelection({idText(1)});

        state->runAction(int(MailToolbarAction::archive));
        settle();
        QCOMPARE(state->openKey(), std::nullopt);
        QVERIFY(!state->readerShown());
        QCOMPARE(state->selectionCount(), 0);
        QCOMPARE(m_core->calls.filter("setFolder"), QStringList{"setFolder " + idText(1)});
        QCOMPARE(texts(notices), QStringList{"Moved to Archive"});
        QVERIFY(state->noticeUndoable());
        QVERIFY(m_store->list(kInbox).size() == 1);

        // An undo names the notice it belongs to by its serial.
        state->noticeUndo(state->noticeSerial());
        settle();
        // One call for the move and one for putting the mail back: undo is itself a setFolder on
        // the core.
        QCOMPARE(m_core->count("setFolder " + idText(1)), 2);
        QCOMPARE(state->openKey(), std::optional<QString>(idText(1)));
        QVERIFY(state->readerShown());
        QVERIFY(state->noticeText().isEmpty());

        // The undo cannot put the mail back.
        test::awaitTask(state->move(state->conversationsOf({idText(2)}), kWork));
        QCOMPARE(notices.last().first().toString(), QStringLiteral("Moved to Work"));
        // Set only after the move to Work has succeeded, so that the call refused is the one made
        // by the undo. Further down the failure is set before the move, and so the move itself is
        // refused.
        m_core->failing << "setFolder " + idText(2);
        state->noticeUndo(state->noticeSerial());
        settle();
        QCOMPARE(notices.last().first().toString(), QStringLiteral("Couldn't move the selected mail"));

        // The move itself fails.
        show(*state, kInbox, {mail(3, kInbox)});
        m_core->failing << "setFolder " + idText(3);
        test::awaitTask(state->move(state->conversationsOf({idText(3)}), kTrash));
        QCOMPARE(notices.last().first().toString(), QStringLiteral("Couldn't move the selected mail"));
        QVERIFY(!state->noticeUndoable());
    }

    // Conversations already in the destination, or in Drafts and Outbox,
    // are skipped; with none left nothing happens.
    void moveSkipsWhatCannotGo()
    {
        auto state = workspace();
        show(*state, kArchive, {mail(1, kArchive)});
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        test::awaitTask(state->move(state->conversationsOf({idText(1)}), kArchive));
        show(*state, kDrafts, {mail(2, kDrafts)});
        test::awaitTask(state->move(state->conversationsOf({idText(2)}), kTrash));
        // No notice at all: a skipped move reports neither success nor failure.
        QCOMPARE(notices.size(), 0);
        QCOMPARE(m_core->count("setFolder"), 0);
    }

    // Restore moves back to the natural folder with its own notice.
    void restoreFromTrash()
    {
        auto state = workspace();
        show(*state, kTrash, {mail(1, kTrash)});
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        state->restoreKeys({idText(1)});
        settle();
        QCOMPARE(texts(notices), QStringList{"Restored from Trash"});
        QCOMPARE(m_core->count("setFolder " + idText(1)), 1);
    }

    // An empty `call` means that the core must not be asked for anything. The other rows name the
    // one call expected, "setFolder" for a move to Trash and "remove" for a permanent deletion.
    void deleteByFolder_data()
    {
        QTest::addColumn<EmailFolder>("folder");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("notice");
        QTest::newRow("Inbox: to Trash") << kInbox << "setFolder" << "Moved to Trash";
        QTest::newRow("named: to Trash") << kWork << "setFolder" << "Moved to Trash";
        QTest::newRow("Trash: for good") << kTrash << "remove" << "1 message permanently deleted";
        QTest::newRow("Drafts: for good") << kDrafts << "remove" << "1 message permanently deleted";
        QTest::newRow("Outbox: nothing") << kOutbox << QString() << QString();
    }

    // Delete by folder; a permanent deletion removes when its notice times
    // out.
    void deleteByFolder()
    {
        QFETCH(EmailFolder, folder);
        QFETCH(QString, call);
        QFETCH(QString, notice);
        auto state = workspace();
        show(*state, folder, {mail(1, folder)});
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        state->deleteKeys({idText(1)});
        settle();
        QCOMPARE(notices.isEmpty() ? QString() : notices.last().first().toString(), notice);
        // For Trash and Drafts this is what sends the removal. For the rows that move to Trash,
        // setFolder has already gone out, and closing the notice must not add a call.
        state->noticeClosed(state->noticeSerial());
        settle();
        // Both kinds are added up, so a row that expects one of them also fails if the other was
        // made.
        QCOMPARE(m_core->count("setFolder") + m_core->count("remove"), call.isEmpty() ? 0 : 1);
        if (!call.isEmpty())
            QCOMPARE(m_core->count(call + " " + idText(1)), 1);
    }

    // A second permanent deletion while the first notice shows commits the
    // first; undo of the second keeps it and reopens what was open; the
    // rest commits with the workspace.
    void permanentDeletionsCommitWhenTheirNoticeCloses()
    {
        auto state = workspace();
        show(*state, kTrash, {mail(1, kTrash), mail(2, kTrash), mail(3, kTrash)});
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        state->setOpenKey(idText(3));
        state->deletePermanently(state->conversationsOf({idText(1)}));
        QCOMPARE(state->openKey(), std::nullopt); // whether or not it was among them
        // The row leaves the list at once, while the core has not been told yet. That gap is what
        // makes undo possible without restoring anything on the core.
        QCOMPARE(m_store->list(kTrash).size(), 2);
        QCOMPARE(m_core->count("remove"), 0);

        // Opened again because the first deletion closed it; the undo below needs an open
        // conversation to return to.
        state->setOpenKey(idText(3));
        state->deletePermanently(state->conversationsOf({idText(2)}));
        settle();
        QCOMPARE(m_core->calls.filter("remove"), QStringList{"remove " + idText(1)});
        state->noticeUndo(state->noticeSerial());
        settle();
        QCOMPARE(m_core->count("remove"), 1);
        // The three rows went to two with the first deletion, to one with the second, and back to
        // two with the undo. Mail 2 was never removed on the core, so its count above is still
        // one.
        QCOMPARE(m_store->list(kTrash).size(), 2);
        QCOMPARE(state->openKey(), std::optional<QString>(idText(3)));

        state->deletePermanently(state->conversationsOf({idText(3)}));
        // Destroying the workspace while a notice is showing must commit that deletion and not
        // drop it. The settle() after it lets the removal reach the core, which outlives the
        // state.
        state.reset();
        settle();
        QCOMPARE(m_core->calls.filter("remove"), (QStringList{"remove " + idText(1), "remove " + idText(3)}));
        QCOMPARE(texts(notices).size(), 3);
    }

    // A removal the core refuses is reported with what stayed, and the
    // conversation comes back.
    void aFailedPermanentDeletionIsReported()
    {
        auto state = workspace();
        show(*state, kTrash, {mail(1, kTrash)});
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        m_core->failing << "remove " + idText(1);
        state->deleteKeys({idText(1)});
        state->noticeClosed(state->noticeSerial());
        settle();
        // The first notice appears when the row is hidden, before the core has answered. The
        // refusal therefore needs a second one, which names the mail by its subject.
        QCOMPARE(texts(notices), (QStringList{"1 message permanently deleted", "An error occurred: subject 1"}));
        QCOMPARE(m_store->list(kTrash).size(), 1);
    }

    // `asked` counts rows and not mails: the same three mails are one conversation when grouped
    // and three messages when not.
    void emptyingTheTrash_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("notice");
        QTest::newRow("one thread") << true << false << 1 << "1 conversation permanently deleted";
        QTest::newRow("three single mails") << false << false << 3 << "3 messages permanently deleted";
        QTest::newRow("a removal fails") << false << true << 3 << "An error occurred: subject 2";
    }

    // The count asked for, every mail removed, and a notice of what went.
    void emptyingTheTrash()
    {
        QFETCH(bool, grouped);
        QFETCH(bool, failing);
        QFETCH(int, asked);
        QFETCH(QString, notice);
        auto state = workspace();
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        QSignalSpy asks(state.get(), &MailWorkspaceState::emptyTrashAsked);
        state->askEmptyTrash(); // an empty Trash asks nothing
        // Has to be set before the list is requested, because it decides whether the core is asked
        // for threads or for mails, and so which stream the test must answer.
        m_store->setGroupByThread(grouped);
        state->pickFolder(kTrash);
        (void)m_store->list(kTrash);
        settle();
        const QList<Email> mails{mail(1, kTrash, false, 7), mail(2, kTrash, false, 7), mail(3, kTrash, false, 7)};
        if (grouped)
            m_core->threadLists.last().second->addItem({EmailThread{numbered(8200, 7), {}, mails}});
        else
            m_core->mailLists.last().second->addItem(mails);
        settle();
        if (failing)
            m_core->failing << "remove " + idText(2);
        state->askEmptyTrash();
        QCOMPARE(asks.size(), 1);
        QCOMPARE(asks.first().first().toInt(), asked);
        test::awaitTask(state->emptyTrash());
        // Three calls in every row, the failing one included: a refusal for mail 2 does not keep
        // mail 3 from being removed.
        QCOMPARE(m_core->count("remove"), 3);
        QCOMPARE(texts(notices), QStringList{notice});
        QVERIFY(!state->noticeUndoable());
    }

    // Moving to Trash closes the conversation's inline reply without
    // dismissing its draft; a move elsewhere leaves it; deleting a draft
    // closes the session editing it.
    void movingToTrashClosesAnchoredSessions()
    {
        auto state = workspace();
        show(*state, kInbox, {mail(1, kInbox), mail(2, kInbox)});
        // Builds a session attached to the conversation of mail `n`, whose key is its second
        // argument. The draft has an id of its own from block 8900, so the session can only be
        // found through that key and not through the mail it edits.
        const auto anchored = [&](int n) {
            auto draft = std::make_shared<MailDraft>();
            draft->email = numbered(8900, n);
            return new MailComposeSession(draft, QVariant(idText(n)), *m_store);
        };
        QPointer<MailComposeSession> first = anchored(1);
        QPointer<MailComposeSession> second = anchored(2);
        test::awaitTask(state->move(state->conversationsOf({idText(2)}), kArchive));
        QVERIFY(second && !second->closed());
        state->deleteKeys({idText(1)});
        settle();
        // The session may delete itself on closing, which clears the QPointer, so a null pointer
        // counts as closed. For the session that must survive, the check above requires a live
        // pointer instead.
        QVERIFY(!first || first->closed());
        QVERIFY(!MailComposeSession::dismissed(numbered(8900, 1)));

        show(*state, kDrafts, {mail(3, kDrafts)});
        auto draft = std::make_shared<MailDraft>();
        // The reverse case: the draft's id is that of mail 3 itself and there is no conversation
        // key, so the session has to be found by the mail it edits.
        draft->email = numbered(8100, 3);
        QPointer<MailComposeSession> editing = new MailComposeSession(draft, {}, *m_store);
        state->deleteKeys({idText(3)});
        QVERIFY(!editing || editing->closed());
        QVERIFY(!MailComposeSession::dismissed(numbered(8100, 3)));
    }

    // Unread closes the open conversation, read leaves it; drafts are
    // never marked.
    void readState()
    {
        auto state = workspace();
        show(*state, kInbox, {mail(1, kInbox, true), mail(2, kInbox)});
        state->setOpenKey(idText(1));
        state->setReadKeys({idText(1)}, true);
        settle();
        QCOMPARE(state->openKey(), std::optional<QString>(idText(1)));
        QCOMPARE(m_core->count("setRead " + idText(1)), 1);
        state->setOpenKey(idText(2));
        // The test selects nothing, so the menu's choice applies to the open conversation, mail 2.
        state->menuChosen(QStringLiteral("unread"));
        settle();
        QCOMPARE(state->openKey(), std::nullopt);
        QCOMPARE(m_core->count("setUnread " + idText(2)), 1);
        // The draft is unread on purpose. Were it already read, the missing setRead call could be
        // put down to there being nothing to change.
        show(*state, kDrafts, {mail(3, kDrafts, true)});
        state->setReadKeys({idText(3)}, true);
        settle();
        QCOMPARE(m_core->count("setRead " + idText(3)), 0);
    }
};

} // namespace mail_workspace_commands_test

using mail_workspace_commands_test::MailWorkspaceCommandsTest;
MERVANTA_TEST_MAIN(MailWorkspaceCommandsTest)

#include "tst_mail_workspace_commands.moc"
