/*
 * Runs the shell state against a real AppRouter: a test moves the router or selects a tab, then
 * reads back the layout, side panel index, selected tab, bars and add button. The window width
 * picks the layout, and the same tab acts differently in each: with a chat open, the contacts tab
 * moves only the side panel when wide, but changes the route when narrow. Tests that need a route
 * get a new router and shell from shellAt. DashboardSelection and the event log are shared by all
 * tests, so selections are hidden again and the log is marked before each case.
 */
#include "app/routing/app_router.h"
#include "app/shell/responsive_shell_state.h"
#include "app/widgets/dashboard_selection.h"
#include "tests/support/shell_events.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;

namespace {

const QString kChat = QStringLiteral("/conversations/") + kUidA;

} // namespace

class TestShellState : public QObject {
    Q_OBJECT

private:
    // Declared before the shell so that it is destroyed after it: the shell is given a plain
    // pointer to this router.
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<ResponsiveShellState> m_shell;

    // A shell over a fresh router at `location`, in a window `width` wide.
    ResponsiveShellState& shellAt(const QString& location, double width)
    {
        // The old shell has to go first, because the next line destroys the router it was given. A
        // reference returned by an earlier call is dangling from here on.
        m_shell.reset();
        m_router = std::make_unique<AppRouter>();
        // The route is set before the shell exists, so the shell starts on this page instead of
        // seeing a navigation to it.
        m_router->go(location);
        m_shell = std::make_unique<ResponsiveShellState>();
        m_shell->setRouter(m_router.get());
        m_shell->setWidth(width);
        return *m_shell;
    }

private slots:
    void initTestCase() { CoreEventLog::start(); }

    // The log is started once and runs through all tests. Marking it before each one lets the
    // exact event counts below leave out what earlier tests logged.
    void init() { CoreEventLog::mark(); }

    void layoutBreakpoint_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("799 is narrow") << 799.0 << false;
        // A fractional width shows that the limit is compared unrounded: rounding 799.5 to 800
        // would make it wide.
        QTest::newRow("799.5 is narrow") << 799.5 << false;
        QTest::newRow("800 is wide") << 800.0 << true;
        QTest::newRow("1920 is wide") << 1920.0 << true;
    }

    void layoutBreakpoint()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        ResponsiveShellState& shell = shellAt(QStringLiteral("/conversations"), width);
        QCOMPARE(shell.wide(), wide);
        // The shell's top bar is always there in the wide layout, and on
        // the tab roots in the narrow one.
        QVERIFY(shell.topBarShown());
    }

    void resizingKeepsTheSidePanelIndex()
    {
        ResponsiveShellState& shell = shellAt(QStringLiteral("/conversations"), 1000);
        shell.selectTab(1);
        QCOMPARE(shell.wideSidebarIndex(), 1);
        // Goes one pixel below the limit and back, so the panel index has to survive a spell in
        // the narrow layout.
        shell.setWidth(799);
        QVERIFY(!shell.wide());
        shell.setWidth(800);
        QCOMPARE(shell.wideSidebarIndex(), 1);
        QCOMPARE(shell.selectedTab(), 1);
    }

    void badgeText_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("negative") << -2 << QString();
        QTest::newRow("seven") << 7 << QStringLiteral("7");
        QTest::newRow("99") << 99 << QStringLiteral("99");
        // 99 is the last total shown as a number; from 100 on the text stays "99+", and totals of
        // zero or less give an empty text.
        QTest::newRow("100") << 100 << QStringLiteral("99+");
    }

    void badgeText()
    {
        QFETCH(int, total);
        QFETCH(QString, text);
        ResponsiveShellState shell;
        shell.setUnreadTotal(total);
        QCOMPARE(shell.badgeText(), text);
    }

    // With a chat open the contacts tab changes the side panel from 0 to 1 and leaves the router
    // alone: location and branch stay, while selectedTab follows the panel.
    void wideContactsTabKeepsTheChat()
    {
        ResponsiveShellState& shell = shellAt(kChat, 1200);
        QCOMPARE(shell.openConversationId(), kUidA);
        QCOMPARE(shell.wideSidebarIndex(), 0);
        shell.selectTab(1);
        QCOMPARE(m_router->location(), kChat);
        QCOMPARE(m_router->currentBranch(), 0);
        QCOMPARE(shell.wideSidebarIndex(), 1);
        QCOMPARE(shell.selectedTab(), 1);
        QCOMPARE(shell.mainPanePlaceholder(), QString());
        // Polls until the list matches, since the event may reach the log after selectTab has
        // returned. The whole list is compared, so a switch logged twice does not match.
        QTRY_COMPARE(uiEvents(QStringLiteral("userAction")),
                     QStringList{R"(tab_switch|home|{"from":"conversations","to":"contacts"})"});
    }

    void wideSettingsTabResetsOnce()
    {
        ResponsiveShellState& shell = shellAt(QStringLiteral("/settings/preferences"), 1200);
        // Leaves a settings sub-page behind, so the tab has to land on the settings root and not
        // on the page last open there.
        m_router->go(QStringLiteral("/conversations"));
        QSignalSpy settingsTop(&shell, &ResponsiveShellState::settingsScrollToTopRequested);
        QSignalSpy profileTop(&shell, &ResponsiveShellState::ownProfileScrollToTopRequested);
        shell.selectTab(2);
        QCOMPARE(m_router->location(), QStringLiteral("/settings"));
        QCOMPARE(shell.mainPanePlaceholder(), QStringLiteral("profile"));
        QCOMPARE(settingsTop.size(), 1);
        QCOMPARE(profileTop.size(), 1);
        // Selecting settings again keeps the settings page that is open.
        m_router->push(QStringLiteral("/settings/about"));
        // Settings is already on screen this time, so neither the route nor the two scroll signals
        // may move; both counts stay at 1.
        shell.selectTab(2);
        QCOMPARE(m_router->location(), QStringLiteral("/settings/about"));
        QCOMPARE(settingsTop.size(), 1);
        QCOMPARE(profileTop.size(), 1);
    }

    void wideMailMovesThePanel()
    {
        ResponsiveShellState& shell = shellAt(kChat, 1200);
        shell.selectTab(1);
        m_router->go(QStringLiteral("/mail"));
        QCOMPARE(shell.wideSidebarIndex(), 3);
        QCOMPARE(shell.titleBranch(), 3);
        // Mail has a panel index and a title branch, both 3, but no tab of its own, so no tab is
        // marked as selected.
        QCOMPARE(shell.selectedTab(), -1);
        QCOMPARE(shell.mainPanePlaceholder(), QString());
        // Unlike with a chat on screen, the contacts tab has to move the router here, from mail
        // back to branch 0, as well as the panel.
        shell.selectTab(1);
        QCOMPARE(m_router->currentBranch(), 0);
        QCOMPARE(shell.wideSidebarIndex(), 1);
        QCOMPARE(shell.selectedTab(), 1);
    }

    void wideChatFromContactsKeepsThePanel()
    {
        ResponsiveShellState& shell = shellAt(QStringLiteral("/contacts"), 1200);
        QCOMPARE(shell.wideSidebarIndex(), 1);
        QCOMPARE(shell.nothingHintKey(), QStringLiteral("selectContactOrGroup"));
        // The panel index depends on where the user came from, not on the route alone: a shell
        // that starts at this chat has panel 0, but coming from contacts it stays at 1.
        m_router->go(kChat);
        QCOMPARE(m_router->currentBranch(), 0);
        QCOMPARE(shell.wideSidebarIndex(), 1);
    }

    void narrowFrame_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("topBar");
        QTest::addColumn<bool>("bars");
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<bool>("safeArea");
        QTest::addColumn<bool>("profileAction");
        QTest::addColumn<bool>("markAllRead");
        QTest::newRow("conversations root") << "/conversations" << true << true << true << false << true << true;
        QTest::newRow("contacts root") << "/contacts" << true << true << true << false << true << false;
        QTest::newRow("settings root") << "/settings" << true << true << true << false << false << false;
        // The profile and mark-all-read actions match the conversations root although the chat
        // hides the top bar, so they follow the branch and not the bar's visibility.
        QTest::newRow("chat") << kChat << false << false << false << true << true << true;
        QTest::newRow("settings sub-page") << "/settings/preferences" << false << false << true << true << false
                                           << false;
        // Mail counts as a branch root yet has no shell top bar, which is why topBar and bars are
        // separate columns.
        QTest::newRow("mail root") << "/mail" << false << true << true << false << false << false;
    }

    void narrowFrame()
    {
        QFETCH(QString, location);
        QFETCH(bool, topBar);
        QFETCH(bool, bars);
        QFETCH(bool, nowPlaying);
        QFETCH(bool, safeArea);
        QFETCH(bool, profileAction);
        QFETCH(bool, markAllRead);
        ResponsiveShellState& shell = shellAt(location, 500);
        QCOMPARE(shell.topBarShown(), topBar);
        QCOMPARE(shell.onBranchRoot(), bars);
        QCOMPARE(shell.nowPlayingShown(), nowPlaying);
        // In every row of the table this is the opposite of onBranchRoot, even for the chat, where
        // the now-playing row itself is not shown.
        QCOMPARE(shell.nowPlayingSafeArea(), safeArea);
        QCOMPARE(shell.profileActionShown(), profileAction);
        QCOMPARE(shell.markAllReadShown(), markAllRead);
    }

    void narrowTabOnScreenGoesBackToItsRoot()
    {
        ResponsiveShellState& shell = shellAt(kChat, 500);
        QSignalSpy settingsTop(&shell, &ResponsiveShellState::settingsScrollToTopRequested);
        // Tab 0 is already the chat's branch, so selecting it goes up to the root. In the wide
        // layout, selecting settings again keeps the open page instead.
        shell.selectTab(0);
        QCOMPARE(m_router->location(), QStringLiteral("/conversations"));
        shell.selectTab(2);
        QCOMPARE(m_router->location(), QStringLiteral("/settings"));
        QCOMPARE(settingsTop.size(), 1);
        shell.selectTab(1);
        QCOMPARE(m_router->location(), QStringLiteral("/contacts"));
        QTRY_COMPARE(uiEvents(QStringLiteral("userAction")).size(), 3);
        // Selecting the tab already on screen is logged too and takes index 0, so the switch to
        // settings is at index 1.
        QCOMPARE(uiEvents(QStringLiteral("userAction")).at(1),
                 QStringLiteral(R"(tab_switch|home|{"from":"conversations","to":"settings"})"));
    }

    void selectionHidesTheAddButtonAndIsCancelledByATab()
    {
        ResponsiveShellState& shell = shellAt(QStringLiteral("/contacts"), 500);
        QVERIFY(shell.addButtonShown());
        QCOMPARE(shell.addButtonBottom(), 8);
        shell.setPlaybackActive(true);
        // The now-playing row lifts the button by 56, from 8 to 64.
        QCOMPARE(shell.addButtonBottom(), 64);

        QObject page;
        int cancels = 0;
        // The callback withdraws the selection itself, under the same page that published it,
        // since a hide from another page is ignored. This also empties the shared slot before the
        // local page goes out of scope.
        DashboardSelection::instance().show(&page, nullptr, [&] {
            ++cancels;
            DashboardSelection::instance().hide(&page);
        });
        QVERIFY(shell.selectionPublished());
        QVERIFY(!shell.addButtonShown());
        shell.selectTab(0);
        QCOMPARE(cancels, 1);
        QVERIFY(!shell.selectionPublished());
    }

    void wideAddButtonOnTheContactsPanel()
    {
        ResponsiveShellState& shell = shellAt(kChat, 1000);
        QVERIFY(!shell.addButtonShown());
        shell.selectTab(1);
        QVERIFY(shell.addButtonShown());
        shell.setPlaybackActive(true);
        // The now-playing row is not in the panel while a chat is open.
        QCOMPARE(shell.addButtonBottom(), 8);
        // With the chat closed the now-playing row is back in the panel, and the button rises from
        // 8 to 64 without any new playback change.
        m_router->go(QStringLiteral("/contacts"));
        QCOMPARE(shell.addButtonBottom(), 64);
    }

    void selectionSlot()
    {
        DashboardSelection& selection = DashboardSelection::instance();
        QSignalSpy changes(&selection, &DashboardSelection::slotChanged);
        // Nothing published: cancel does nothing.
        selection.cancel();
        QCOMPARE(changes.size(), 0);

        QObject pageA;
        QObject pageB;
        int cancelsA = 0;
        int cancelsB = 0;
        selection.show(&pageA, nullptr, [&] { ++cancelsA; });
        selection.show(&pageA, nullptr, [&] { ++cancelsA; });
        // Publishing again from the same page still counts as a change, so two calls give two
        // signals.
        QCOMPARE(changes.size(), 2);
        // Another page takes over the slot without the first one's cancel callback being run.
        selection.show(&pageB, nullptr, [&] { ++cancelsB; });
        QCOMPARE(cancelsA, 0);
        // A late hide from the former owner must not clear the slot that pageB now holds.
        selection.hide(&pageA);
        QVERIFY(selection.published());
        QCOMPARE(selection.owner(), &pageB);
        selection.cancel();
        QCOMPARE(cancelsB, 1);
        selection.hide(&pageB);
        QVERIFY(!selection.published());
        // Once hidden, the old callback is no longer reachable, so the count stays at 1.
        selection.cancel();
        QCOMPARE(cancelsB, 1);
    }
};

MERVANTA_TEST_MAIN(TestShellState)
#include "tst_shell_state.moc"
