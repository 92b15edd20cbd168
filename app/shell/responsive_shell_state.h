#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mervanta {

class AppRouter;

// The state of the responsive shell around the five branches: which layout
// the window width gives, which list the wide layout's side panel shows, the
// location facts the frame reads (on a branch root, on a settings sub-page,
// the open conversation), what the top bar, the navigation bar, the unread
// badge and the add button show, and the tab selection with its log event.
//
// Branches: 0 conversations, 1 contacts, 2 settings, 3 mail, 4 calendar;
// the navigation bar's tabs are branches 0, 1 and 2 in this order.
class ResponsiveShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    // The window width in logical pixels; 800 or more is the wide layout.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY stateChanged)
    Q_PROPERTY(int wideSidebarIndex READ wideSidebarIndex NOTIFY stateChanged)
    Q_PROPERTY(bool onBranchRoot READ onBranchRoot NOTIFY stateChanged)
    Q_PROPERTY(bool onSettingsSubPage READ onSettingsSubPage NOTIFY stateChanged)
    // The id of the open conversation; empty when none is open.
    Q_PROPERTY(QString openConversationId READ openConversationId NOTIFY stateChanged)
    // The navigation bar's selected position (0 to 2), -1 on mail or calendar.
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY stateChanged)
    // The total of unread conversations, given by the session.
    Q_PROPERTY(int unreadTotal READ unreadTotal WRITE setUnreadTotal NOTIFY unreadTotalChanged)
    // The badge's text; empty when no badge is shown.
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadTotalChanged)
    // Voice-note playback is active (the now-playing row is shown).
    Q_PROPERTY(bool playbackActive READ playbackActive WRITE setPlaybackActive NOTIFY stateChanged)
    // A dashboard published a selection (DashboardSelection).
    Q_PROPERTY(bool selectionPublished READ selectionPublished NOTIFY stateChanged)

    // The wide layout's main pane: "profile" (the own profile over the
    // settings root), "nothing" (NothingPage over the conversations or
    // contacts root) or "" (the branch's current page).
    Q_PROPERTY(QString mainPanePlaceholder READ mainPanePlaceholder NOTIFY stateChanged)
    // The catalogue key of NothingPage's hint in the main pane.
    Q_PROPERTY(QString nothingHintKey READ nothingHintKey NOTIFY stateChanged)
    // The branch whose title and actions the shell's top bar shows.
    Q_PROPERTY(int titleBranch READ titleBranch NOTIFY stateChanged)
    Q_PROPERTY(bool topBarShown READ topBarShown NOTIFY stateChanged)
    Q_PROPERTY(bool profileActionShown READ profileActionShown NOTIFY stateChanged)
    Q_PROPERTY(bool markAllReadShown READ markAllReadShown NOTIFY stateChanged)
    // The narrow layout's navigation bar and background (branch roots only).
    Q_PROPERTY(bool narrowBarsShown READ onBranchRoot NOTIFY stateChanged)
    // The now-playing row of the shell, and whether it takes the bottom
    // safe-area inset (narrow layout off a branch root).
    Q_PROPERTY(bool nowPlayingShown READ nowPlayingShown NOTIFY stateChanged)
    Q_PROPERTY(bool nowPlayingSafeArea READ nowPlayingSafeArea NOTIFY stateChanged)
    Q_PROPERTY(bool addButtonShown READ addButtonShown NOTIFY stateChanged)
    // Distance of the add button from the bottom: 8, or 64 above the
    // now-playing row.
    Q_PROPERTY(int addButtonBottom READ addButtonBottom NOTIFY stateChanged)

public:
    static constexpr double wideBreakpoint = 800;
    static constexpr int sidePanelWidth = 320;

    explicit ResponsiveShellState(QObject* parent = nullptr);

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    double width() const { return m_width; }
    void setWidth(double width);
    bool wide() const { return isWide(m_width); }
    static bool isWide(double width) { return width >= wideBreakpoint; }

    int currentBranch() const;
    int wideSidebarIndex() const;
    QString location() const;
    bool onBranchRoot() const;
    bool onSettingsSubPage() const;
    QString openConversationId() const;
    int selectedTab() const;
    int unreadTotal() const { return m_unreadTotal; }
    void setUnreadTotal(int total);
    QString badgeText() const { return badgeTextFor(m_unreadTotal); }
    // "" for 0 or less, the number up to 99, "99+" above.
    static QString badgeTextFor(int total);
    bool playbackActive() const { return m_playbackActive; }
    void setPlaybackActive(bool active);
    bool selectionPublished() const;

    QString mainPanePlaceholder() const;
    QString nothingHintKey() const;
    int titleBranch() const;
    bool topBarShown() const;
    bool profileActionShown() const;
    bool markAllReadShown() const;
    bool nowPlayingShown() const;
    bool nowPlayingSafeArea() const;
    bool addButtonShown() const;
    int addButtonBottom() const;

    // The catalogue key of a branch's title and its name in the log.
    Q_INVOKABLE static QString titleKey(int branch);
    Q_INVOKABLE static QString logName(int branch);

    // A tap on the navigation bar's item of `branch` (0, 1 or 2), in the
    // current layout.
    Q_INVOKABLE void selectTab(int branch);
    // The profile action: the own profile page.
    Q_INVOKABLE void openProfile();
    // The mark-all-read action: starts markAllRead without waiting.
    Q_INVOKABLE void markAllRead();
    // The add sheet's two rows.
    Q_INVOKABLE void createGroup();
    Q_INVOKABLE void addContact();

    // Marks every conversation read; given by whoever opens the session.
    std::function<void()> markAllReadOperation;

signals:
    void routerChanged();
    void layoutChanged();
    void stateChanged();
    void unreadTotalChanged();
    // The settings list and the own profile are asked to scroll to the top.
    void settingsScrollToTopRequested();
    void ownProfileScrollToTopRequested();

private:
    void branchChanged();
    void logTabSwitch(int to) const;
    void goBranch(int branch, bool toRoot);

    QPointer<AppRouter> m_router;
    double m_width = 0;
    mutable std::optional<int> m_wideSidebarIndex;
    int m_lastBranch = 0;
    int m_unreadTotal = 0;
    bool m_playbackActive = false;
};

} // namespace mervanta
