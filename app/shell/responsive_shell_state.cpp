/*
 * Derives what the shell shows from the router's branch and location, the window width, the side
 * panel's index and the playback flag. Most getters compute their value on each read, so a change
 * of any input only has to emit the matching signal. A tab tap stores the panel index first and
 * then navigates; the router's branch signal comes back through branchChanged, which moves the
 * panel only around mail and calendar.
 */
#include "app/shell/responsive_shell_state.h"

#include "app/routing/app_router.h"
#include "app/routing/app_routes.h"
#include "app/widgets/dashboard_selection.h"
#include "app/widgets/view_event_log.h"

namespace mervanta {

namespace {

constexpr int kTabCount = 3;

bool isMailOrCalendar(int branch)
{
    return branch == 3 || branch == 4;
}

} // namespace

ResponsiveShellState::ResponsiveShellState(QObject* parent) : QObject(parent)
{
    // The selection lives in a shared object, so its changes are passed on for the properties that
    // read it, such as addButtonShown.
    connect(&DashboardSelection::instance(), &DashboardSelection::slotChanged, this,
            &ResponsiveShellState::stateChanged);
}

void ResponsiveShellState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    // Without this the old router would keep driving this state after the swap.
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    // Left empty, the index is taken from the new router's branch at the next read.
    m_wideSidebarIndex.reset();
    m_lastBranch = currentBranch();
    if (router) {
        connect(router, &AppRouter::currentBranchChanged, this, &ResponsiveShellState::branchChanged);
        connect(router, &AppRouter::locationChanged, this, &ResponsiveShellState::stateChanged);
    }
    emit routerChanged();
    emit stateChanged();
}

void ResponsiveShellState::setWidth(double width)
{
    if (width == m_width)
        return;
    // Read before m_width changes. From 799 to 801 both signals are sent; from 801 to 900 only
    // layoutChanged.
    const bool wasWide = wide();
    m_width = width;
    emit layoutChanged();
    if (wasWide != wide())
        emit stateChanged();
}

int ResponsiveShellState::currentBranch() const
{
    return m_router ? m_router->currentBranch() : 0;
}

int ResponsiveShellState::wideSidebarIndex() const
{
    // Takes the branch on screen at its first read; afterwards only tab
    // taps and entering or leaving mail and calendar change it.
    if (!m_wideSidebarIndex)
        m_wideSidebarIndex = currentBranch();
    return *m_wideSidebarIndex;
}

QString ResponsiveShellState::location() const
{
    return m_router ? m_router->location() : QString();
}

bool ResponsiveShellState::onBranchRoot() const
{
    const QString here = location();
    for (int branch = 0; branch < AppRoutes::branchCount; ++branch) {
        if (here == AppRoutes::branchRoot(branch))
            return true;
    }
    return false;
}

bool ResponsiveShellState::onSettingsSubPage() const
{
    // The closing slash keeps the settings root out: "/settings/profile" matches, "/settings" does
    // not.
    return location().startsWith(QLatin1String("/settings/"));
}

QString ResponsiveShellState::openConversationId() const
{
    // "/conversations/abc/info" gives "abc"; "/conversations" has a single segment and gives an
    // empty id.
    const QStringList segments = location().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() >= 2 && segments.first() == QLatin1String("conversations"))
        return segments.at(1);
    return {};
}

int ResponsiveShellState::selectedTab() const
{
    const int shown = wide() ? wideSidebarIndex() : currentBranch();
    return shown >= 0 && shown < kTabCount ? shown : -1;
}

void ResponsiveShellState::setUnreadTotal(int total)
{
    if (total == m_unreadTotal)
        return;
    m_unreadTotal = total;
    emit unreadTotalChanged();
}

QString ResponsiveShellState::badgeTextFor(int total)
{
    if (total <= 0)
        return {};
    return total > 99 ? QStringLiteral("99+") : QString::number(total);
}

void ResponsiveShellState::setPlaybackActive(bool active)
{
    if (active == m_playbackActive)
        return;
    m_playbackActive = active;
    emit stateChanged();
}

bool ResponsiveShellState::selectionPublished() const
{
    return DashboardSelection::instance().published();
}

QString ResponsiveShellState::mainPanePlaceholder() const
{
    const QString here = location();
    if (here == AppRoutes::branchRoot(2))
        return QStringLiteral("profile");
    if (here == AppRoutes::branchRoot(0) || here == AppRoutes::branchRoot(1))
        return QStringLiteral("nothing");
    return {};
}

QString ResponsiveShellState::nothingHintKey() const
{
    // Follows the panel, not the main pane: with the panel on contacts over the conversations
    // root, the hint still speaks of contacts.
    return wideSidebarIndex() == 1 ? QStringLiteral("selectContactOrGroup") : QStringLiteral("selectStartConversation");
}

int ResponsiveShellState::titleBranch() const
{
    return wide() ? wideSidebarIndex() : currentBranch();
}

bool ResponsiveShellState::topBarShown() const
{
    // The mail and calendar pages draw their own bar in the narrow layout.
    return wide() || (onBranchRoot() && currentBranch() < kTabCount);
}

bool ResponsiveShellState::profileActionShown() const
{
    // The whole `||` belongs to the narrow case. The wide layout also shows the action with the
    // panel on mail or calendar, the narrow one on branches 0 and 1 only.
    return wide() ? wideSidebarIndex() != 2 : currentBranch() == 0 || currentBranch() == 1;
}

bool ResponsiveShellState::markAllReadShown() const
{
    return (wide() ? wideSidebarIndex() : currentBranch()) == 0;
}

bool ResponsiveShellState::nowPlayingShown() const
{
    return wide() ? openConversationId().isEmpty() : onBranchRoot() || onSettingsSubPage();
}

bool ResponsiveShellState::nowPlayingSafeArea() const
{
    // The navigation bar is shown on the same onBranchRoot condition, so the row takes the inset
    // just where that bar is absent.
    return !wide() && !onBranchRoot();
}

bool ResponsiveShellState::addButtonShown() const
{
    if (selectionPublished())
        return false;
    // The wide layout asks only for the contacts panel, whatever the main pane shows; the narrow
    // one needs the exact contacts root.
    return wide() ? wideSidebarIndex() == 1 : location() == AppRoutes::branchRoot(1);
}

int ResponsiveShellState::addButtonBottom() const
{
    // No check is needed in the narrow layout: the button appears only on the contacts root, where
    // the row is allowed too.
    const bool rowShown = wide() ? openConversationId().isEmpty() : true;
    return m_playbackActive && rowShown ? 64 : 8;
}

QString ResponsiveShellState::titleKey(int branch)
{
    // The order must match the branch numbers, since the branch is the index.
    static const char* const keys[AppRoutes::branchCount] = {"conversations", "contacts", "settings", "mail",
                                                             "calendar"};
    return branch >= 0 && branch < AppRoutes::branchCount ? QString::fromLatin1(keys[branch]) : QString();
}

QString ResponsiveShellState::logName(int branch)
{
    // The log names are the branches' own names, as their titles' keys.
    return titleKey(branch);
}

void ResponsiveShellState::selectTab(int branch)
{
    if (branch < 0 || branch >= kTabCount)
        return;
    DashboardSelection::instance().cancel();
    // Logged before anything moves, because "from" is read from the router's current branch. In
    // the wide layout that can differ from the panel's list.
    logTabSwitch(branch);
    if (wide()) {
        const int previous = wideSidebarIndex();
        // True only when settings is entered from another panel; a repeated tap neither scrolls
        // nor asks for the root.
        const bool reset = branch == 2 && previous != 2;
        if (reset) {
            emit settingsScrollToTopRequested();
            emit ownProfileScrollToTopRequested();
        }
        // Stored before navigating, so that branchChanged finds the new index. From mail (3), a
        // tap on contacts (1) sends the main pane to branch 0; branchChanged then sees 0 and 1,
        // neither of them mail or calendar, and leaves the panel on contacts.
        m_wideSidebarIndex = branch;
        emit stateChanged();
        if (branch == 2)
            goBranch(2, reset);
        else if (isMailOrCalendar(previous))
            goBranch(0, false);
        // Otherwise the main pane keeps what it shows: an open chat stays
        // open while the panel switches between the two lists.
        return;
    }
    const int current = currentBranch();
    // With `branch == current` below, this makes every narrow tap on settings ask for its root:
    // coming from elsewhere sets `reset`, being there already makes the two equal.
    const bool reset = branch == 2 && current != 2;
    if (reset)
        emit settingsScrollToTopRequested();
    // Kept up to date here too, so that widening the window shows the list tapped last.
    m_wideSidebarIndex = branch;
    emit stateChanged();
    // Tapping the tab on screen again takes its branch back to the root.
    goBranch(branch, reset || branch == current);
}

void ResponsiveShellState::openProfile()
{
    if (m_router)
        m_router->push(QStringLiteral("/settings/profile"));
}

void ResponsiveShellState::markAllRead()
{
    // Calling an empty std::function would throw, so the action does nothing until an operation is
    // given.
    if (markAllReadOperation)
        markAllReadOperation();
}

void ResponsiveShellState::createGroup()
{
    if (m_router)
        m_router->push(QStringLiteral("/contacts/group/create"));
}

void ResponsiveShellState::addContact()
{
    if (m_router)
        m_router->push(QStringLiteral("/contacts/add"));
}

void ResponsiveShellState::branchChanged()
{
    const int now = currentBranch();
    // From 0 to 3 the panel becomes 3; from 3 to 1 it becomes 1, because the stored index is still
    // 3. From 1 to 0 neither test holds and the panel stays on 1.
    if (now != m_lastBranch) {
        // Entering mail or calendar moves the side panel with it, leaving
        // them brings it back; a chat opened from the contacts list leaves
        // the panel on contacts.
        if (isMailOrCalendar(now) || isMailOrCalendar(wideSidebarIndex()))
            m_wideSidebarIndex = now;
        m_lastBranch = now;
    }
    emit stateChanged();
}

void ResponsiveShellState::logTabSwitch(int to) const
{
    OrderedJsonMap details;
    details.insert(QStringLiteral("from"), logName(currentBranch()));
    details.insert(QStringLiteral("to"), logName(to));
    ViewEventLog::log(QStringLiteral("tab_switch"), LogCategory::userAction, QStringLiteral("home"), details);
}

void ResponsiveShellState::goBranch(int branch, bool toRoot)
{
    // A destroyed router reads as null through the QPointer; a tap then changes the panel index
    // without navigating.
    if (!m_router)
        return;
    if (toRoot)
        m_router->go(AppRoutes::branchRoot(branch));
    else
        m_router->goBranch(branch);
}

} // namespace mervanta

#include "moc_responsive_shell_state.cpp"
