// The mail workspace's state over a mail core in memory: the store held
// while workspaces live and the compose sessions closed after the last,
// handed-over drafts, the sent notice, the back button, the two pane
// dividers with their preferences, switching folders and managing the
// named folders with their failures.

#include "api/async/uncaught_error_hook.h"
#include "app/core/preferences.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "app/mail/workspace/states/mail_workspace_state.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"
#include "tests/support/fake_multi_window.h"
#include "tests/support/test_registry.h"

#include <QThreadPool>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace mail_workspace_state_test {

const EmailFolder kInbox{EmailFolder::Inbox{}};
const EmailFolder kWork{EmailFolder::Other{QStringLiteral("Work")}};
const EmailFolder kTravel{EmailFolder::Other{QStringLiteral("Travel")}};

// Runs the events queued so far, and those that work in the thread pool
// (a mail's body is read there) posts when it is done.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

QUuid numbered(int block, int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-%1-%2").arg(block).arg(n, 12, 10, QLatin1Char('0')));
}

// Mail `n` of thread `n` from user 2 to user 1.
Email mailTo(int n, const EmailFolder& folder, bool unread)
{
    Email value;
    value.id = numbered(8100, n);
    value.threadId = numbered(8200, n);
    value.sender = Uid(numbered(8300, 2));
    value.to.append(EmailRecipient{Uid(numbered(8300, 1)), EmailSentStatus::delivered});
    value.subject = QStringLiteral("subject %1").arg(n);
    value.date = QDateTime(QDate(2026, 3, 1), QTime(10, n), Qt::UTC);
    value.unread = unread;
    value.folder = folder;
    return value;
}

std::shared_ptr<MailDraft> draftAbout(const QString& topic)
{
    auto draft = std::make_shared<MailDraft>();
    draft->topic = topic;
    return draft;
}

// The test class stays in the helpers' namespace (the folder's tests compile
// as one unit).
class MailWorkspaceStateTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    // Not loaded: values change in memory; writing them has no session to
    // go to, which the hook below swallows.
    std::unique_ptr<Preferences> m_preferences;

    std::unique_ptr<MailWorkspaceState> workspace(double width = 1000)
    {
        auto state = std::make_unique<MailWorkspaceState>(*m_store, *m_preferences);
        state->setWidth(width);
        state->setWindowWidth(width);
        settle();
        return state;
    }

    void withFolders()
    {
        m_core->folderStreams.last()->addItem(
            {EmailFolderEntry{kInbox, 2, 2}, EmailFolderEntry{kWork, 0, 0}, EmailFolderEntry{kTravel, 1, 1}});
        settle();
    }

private slots:
    void initTestCase()
    {
        setUncaughtErrorHandler([](std::exception_ptr) {});
    }

    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{Uid(numbered(8300, 1)), QStringLiteral("me@x.org"), QStringLiteral("Me"),
                                     std::nullopt};
        m_core->users.insert(Uid(numbered(8300, 2)),
                             MailDirectoryContact{Uid(numbered(8300, 2)), QStringLiteral("Bob"), std::nullopt,
                                                  QStringLiteral("bob@x.org"), {}, false, std::nullopt});
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        m_store->directory().uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
        m_preferences = std::make_unique<Preferences>();
    }

    void cleanup()
    {
        MailComposeSession::closeDetached();
        settle();
        m_store.reset();
        settle();
    }

    // Two workspaces hold one start each; only after the last is gone (and
    // its frame has passed) do the sessions without a window close.
    void theStoreRunsWhileWorkspacesLive()
    {
        auto first = workspace();
        auto second = workspace();
        QCOMPARE(m_store->startCount(), 2);
        QCOMPARE(MailWorkspaceState::count(), 2);
        first->compose();
        QPointer<MailComposeSession> pane = MailWorkspaceState::paneSession();
        QVERIFY(pane);
        QCOMPARE(second->paneSessionObject(), pane.data());
        first.reset();
        settle();
        QVERIFY(!pane->closed());
        second.reset();
        QCOMPARE(m_store->startCount(), 1); // the session's own start
        QCOMPARE(MailWorkspaceState::count(), 0);
        QVERIFY(!pane->closed()); // not within the frame the workspace went
        settle();
        QVERIFY(!pane || pane->closed());
        QVERIFY(!MailWorkspaceState::paneSession());
        QTRY_COMPARE(m_store->startCount(), 0);
    }

    // A draft handed over before the workspace existed shows after its
    // first build; one handed over later closes the drawer and replaces the
    // pane's new mail, which closes.
    void handedOverDraftsShowInThePane()
    {
        m_store->start();
        m_store->requestCompose(draftAbout(QStringLiteral("Files from chat")));
        auto state = workspace();
        QVERIFY(MailWorkspaceState::paneSession());
        QCOMPARE(MailWorkspaceState::paneSession()->topic(), QStringLiteral("Files from chat"));
        QVERIFY(!m_store->takeRequestedDraft());

        QPointer<MailComposeSession> before = MailWorkspaceState::paneSession();
        QSignalSpy drawer(state.get(), &MailWorkspaceState::closeDrawer);
        m_store->requestCompose(draftAbout(QStringLiteral("More files")));
        m_store->notifyLayout();
        QCOMPARE(drawer.size(), 1);
        QCOMPARE(MailWorkspaceState::paneSession()->topic(), QStringLiteral("More files"));
        QVERIFY(!before || before->closed());
        m_store->stop();
    }

    void aSentPaneSessionShowsTheNoticeAndLeavesThePane()
    {
        auto state = workspace();
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        state->compose();
        MailComposeSession* pane = MailWorkspaceState::paneSession();
        emit MailComposeSession::shared().sent(pane);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), QStringLiteral("Email sent"));
        // What the page's notice line shows.
        QCOMPARE(state->noticeText(), QStringLiteral("Email sent"));
        QVERIFY(!MailWorkspaceState::paneSession());
        // Another session's mail: the notice, the pane stays.
        state->compose();
        emit MailComposeSession::shared().sent(nullptr);
        QCOMPARE(notices.size(), 2);
        QVERIFY(MailWorkspaceState::paneSession());
    }

    // The spare compose window is made after a frame drawn once the
    // folder's list has loaded (the first frame that finds it loaded may
    // precede its rows), not while the list still loads, and goes with the
    // last workspace.
    void theSpareWaitsForTheList()
    {
        test::FakeMultiWindow windows;
        MultiWindowFacility::install(&windows);
        {
            auto state = workspace(1000);
            MailMessageListState list;
            list.setStore(m_store.get());
            state->setListState(&list);
            m_store->setGroupByThread(false);
            list.setFolderId(QStringLiteral("inbox"));
            (void)m_store->list(kInbox);
            settle();
            QVERIFY(list.loading());
            QVERIFY(state->firstFrameShown());
            settle();
            QCOMPARE(windows.created.size(), 0);
            m_core->mailLists.last().second->addItem({mailTo(1, kInbox, true)});
            settle();
            QVERIFY(!list.loading());
            QVERIFY(state->firstFrameShown());
            settle();
            QCOMPARE(windows.created.size(), 0);
            QVERIFY(!state->firstFrameShown());
            settle();
            QCOMPARE(windows.created.size(), 1);
            QVERIFY(windows.created.first().hidden);
            // Later frames make no other.
            QVERIFY(!state->firstFrameShown());
            settle();
            QCOMPARE(windows.created.size(), 1);
            state.reset();
        }
        settle();
        // Released: the next prewarm makes a new one.
        MailComposeSession::prewarm();
        settle();
        QCOMPARE(windows.created.size(), 2);
        MailComposeSession::releaseSpare();
        settle();
        MultiWindowFacility::install(nullptr);
    }

    // Back closes the drawer; in the single-pane layout it leaves the
    // composer, then the reader; then it is not the workspace's.
    void theBackButton()
    {
        auto state = workspace(700);
        QVERIFY(state->singlePane());
        QCOMPARE(state->back(true), MailWorkspaceState::Back::CloseDrawer);
        state->compose();
        state->setReaderShown(true);
        QCOMPARE(state->back(false), MailWorkspaceState::Back::Handled);
        QVERIFY(!MailWorkspaceState::paneSession());
        QVERIFY(state->readerShown());
        QCOMPARE(state->back(false), MailWorkspaceState::Back::Handled);
        QVERIFY(!state->readerShown());
        QCOMPARE(state->back(false), MailWorkspaceState::Back::NotHandled);
        // Two panes: nothing to go back from.
        state->setWidth(1000);
        state->setReaderShown(true);
        QCOMPARE(state->back(false), MailWorkspaceState::Back::NotHandled);
    }

    // The folder strip drags within 64 .. the largest width and stores the
    // rounded width at the end; a reset gives 220 and clears the preference.
    // The list's divider does the same within its own limits.
    void theDividersKeepTheirWidths()
    {
        auto state = workspace(1000);
        QCOMPARE(state->folderWidth(), 220.0);
        QCOMPARE(state->listWidth(), 290.0);
        state->folderDragStart();
        state->folderDrag(1000);
        QCOMPARE(state->folderWidth(), 440.0);
        state->folderDrag(-219.6);
        state->folderDragEnd();
        QCOMPARE(m_preferences->emailFolderListWidth(), std::optional<int>(220));
        state->folderDrag(-1000);
        QCOMPARE(state->folderWidth(), 64.0);
        state->folderReset();
        QCOMPARE(state->folderWidth(), 220.0);
        QCOMPARE(m_preferences->emailFolderListWidth(), std::nullopt);
        // A second workspace opens with what the first left.
        state->folderDrag(30);
        auto second = workspace(1000);
        QCOMPARE(second->folderWidth(), 220.0); // loaded from the preference (none)

        state->setWidth(1300);
        QCOMPARE(state->listWidth(), 350.0);
        state->listDragStart();
        state->listDrag(1000);
        QCOMPARE(state->listWidth(), state->listLargest());
        state->listDragEnd();
        QCOMPARE(m_preferences->emailSelectedFolderListWidth(),
                 std::optional<int>(static_cast<int>(std::lround(state->listLargest()))));
        state->listReset();
        QCOMPARE(state->listWidth(), 350.0);
        QCOMPARE(m_preferences->emailSelectedFolderListWidth(), std::nullopt);
    }

    void foldersAndTheirRows()
    {
        auto state = workspace();
        // Before the core reports folders: the six system folders, no counts.
        QCOMPARE(state->folderRows().size(), 6);
        QCOMPARE(state->folderRows().first().toMap().value("tooltip").toString(), QStringLiteral("Inbox"));
        withFolders();
        const QVariantList rows = state->folderRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toMap().value("tooltip").toString(), QStringLiteral("Inbox (2)"));
        QCOMPARE(rows[1].toMap().value("named").toBool(), true);
        QCOMPARE(rows[1].toMap().value("icon").toString(), QStringLiteral("folder"));
        QVERIFY(rows[0].toMap().value("shown").toBool());
        QStringList taken = state->takenFolderNames(QStringLiteral("Work"));
        QVERIFY(taken.contains(QStringLiteral("inbox")));
        QVERIFY(taken.contains(QStringLiteral("travel")));
        QVERIFY(!taken.contains(QStringLiteral("work")));

        state->setReaderShown(true);
        state->setSelection({QStringLiteral("a")});
        state->pickFolder(1);
        QCOMPARE(state->folder(), kWork);
        QVERIFY(!state->readerShown());
        QCOMPARE(state->selectionCount(), 0);
        QCOMPARE(state->folderLabel(), QStringLiteral("Work"));
    }

    // Removing the shown folder switches to Inbox, another leaves it; a
    // rename of the shown folder follows it; failures show their notices.
    void managingNamedFolders()
    {
        auto state = workspace();
        withFolders();
        QSignalSpy notices(state.get(), &MailWorkspaceState::notice);
        state->pickFolder(kWork);
        QVERIFY(test::awaitTask(state->removeFolder(QStringLiteral("Travel"))));
        QCOMPARE(state->folder(), kWork);
        QVERIFY(test::awaitTask(state->renameFolder(QStringLiteral("Work"), QStringLiteral("Jobs"))));
        QCOMPARE(state->folder(), EmailFolder{EmailFolder::Other{QStringLiteral("Jobs")}});
        QVERIFY(test::awaitTask(state->removeFolder(QStringLiteral("Jobs"))));
        QCOMPARE(state->folder(), kInbox);
        QCOMPARE(notices.size(), 0);

        m_core->renameRefused = true;
        QVERIFY(!test::awaitTask(state->renameFolder(QStringLiteral("Travel"), QStringLiteral("Work"))));
        m_core->failing << QStringLiteral("addFolder Trips") << QStringLiteral("removeFolder Travel")
                        << QStringLiteral("renameFolder Travel Trips");
        QVERIFY(!test::awaitTask(state->createFolder(QStringLiteral("Trips"))));
        QVERIFY(!test::awaitTask(state->removeFolder(QStringLiteral("Travel"))));
        QVERIFY(!test::awaitTask(state->renameFolder(QStringLiteral("Travel"), QStringLiteral("Trips"))));
        QStringList texts;
        for (const QList<QVariant>& notice : notices)
            texts << notice.first().toString();
        QCOMPARE(texts, (QStringList{"A folder with this name already exists", "Couldn't create the folder",
                                     "Couldn't delete the folder", "Couldn't rename the folder"}));
        QCOMPARE(state->noticeText(), QStringLiteral("Couldn't rename the folder"));

        // A new folder opens once created.
        state->createAndOpenFolder(QStringLiteral("Receipts"));
        settle();
        QCOMPARE(state->folder(), EmailFolder{EmailFolder::Other{QStringLiteral("Receipts")}});
    }

    // The open conversation's actions by folder, and the thread counted as
    // shown: none while the compose pane covers it, in one pane only while
    // the reader shows, none while the page is not the visible route (the
    // calls that reach the plug-in: the reading pane's tests).
    void openConversationActionsAndReport()
    {
        auto state = workspace(1000);
        m_store->setGroupByThread(false); // one row per mail
        (void)m_store->list(kInbox);
        m_core->mailLists.last().second->addItem({mailTo(1, kInbox, true), mailTo(2, kInbox, false)});
        settle();
        const QString key = numbered(8100, 1).toString(QUuid::WithoutBraces);
        const QString thread = numbered(8200, 1).toString(QUuid::WithoutBraces);
        state->setOpenKey(key);
        QCOMPARE(state->targetCount(), 1);
        QStringList labels;
        for (const QVariant& action : state->toolbarActions())
            labels << action.toMap().value("label").toString();
        QCOMPARE(labels, (QStringList{"Delete", "Archive", "Move", "Mark as read"}));
        QCOMPARE(state->reportedThread(), std::optional<QString>(thread));
        state->compose();
        QCOMPARE(state->reportedThread(), std::nullopt);
        state->releasePane();
        QCOMPARE(state->reportedThread(), std::optional<QString>(thread));
        // One pane: reported only while the reader shows.
        state->setWidth(700);
        QCOMPARE(state->reportedThread(), std::nullopt);
        state->setReaderShown(true);
        QCOMPARE(state->reportedThread(), std::optional<QString>(thread));
        // A page that is not the visible route reports none.
        state->setActive(false);
        QCOMPARE(state->reportedThread(), std::nullopt);
    }

    // A search that hides the open conversation leaves the actions with
    // no target: nothing is deleted, archived or moved that the list does
    // not show. Clearing the search brings the actions back.
    void aSearchThatHidesTheOpenConversationLeavesNoTarget()
    {
        auto state = workspace(1000);
        MailMessageListState list;
        list.setStore(m_store.get());
        state->setListState(&list);
        m_store->setGroupByThread(false);
        (void)m_store->list(kInbox);
        m_core->mailLists.last().second->addItem({mailTo(1, kInbox, true), mailTo(2, kInbox, false)});
        settle();
        state->setOpenKey(numbered(8100, 1).toString(QUuid::WithoutBraces));
        QCOMPARE(state->targetCount(), 1);
        QSignalSpy changed(state.get(), &MailWorkspaceState::changed);
        list.setSearchText(QStringLiteral("zebra"));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(state->targetCount(), 0);
        QVERIFY(state->toolbarActions().isEmpty());
        list.setSearchText(QStringLiteral("subject 1"));
        QCOMPARE(state->targetCount(), 1);
        list.setSearchText(QString());
        QCOMPARE(state->targetCount(), 1);
    }

    void aNonEmptyTrashOffersToEmptyIt()
    {
        auto state = workspace(1000);
        m_store->setGroupByThread(false);
        state->pickFolder(EmailFolder{EmailFolder::Trash{}});
        m_core->mailLists.last().second->addItem({mailTo(3, EmailFolder{EmailFolder::Trash{}}, false)});
        settle();
        QVERIFY(state->emptiable());
        QCOMPARE(state->targetCount(), 0);
        QCOMPARE(state->toolbarActions().size(), 1);
        QCOMPARE(state->toolbarActions().first().toMap().value("label").toString(), QStringLiteral("Empty Trash"));
    }

    // Nothing selected or open: only "New mail" (the view's) and, in a
    // non-empty Trash, "Empty Trash"; select all and clear from the menu.
    void toolbarWithoutTargets()
    {
        auto state = workspace();
        QVERIFY(state->toolbarActions().isEmpty());
        QCOMPARE(state->deleteLabel(), QStringLiteral("Delete"));
        state->pickFolder(EmailFolder{EmailFolder::Trash{}});
        QCOMPARE(state->deleteLabel(), QStringLiteral("Delete Permanently"));
        QVERIFY(state->toolbarActions().isEmpty()); // an empty Trash
        QVERIFY(state->toolbarWidth() > 78);
    }
};

} // namespace mail_workspace_state_test

using mail_workspace_state_test::MailWorkspaceStateTest;
MERVANTA_TEST_MAIN(MailWorkspaceStateTest)

#include "tst_mail_workspace_state.moc"
