pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Shell
import Mervanta.Chats
import Mervanta.Contacts
import Mervanta.Settings
import Mervanta.Permissions

// The shell around the five branches (0 conversations, 1 contacts,
// 2 settings, 3 mail, 4 calendar), in the layout the window width gives:
// - wide (800 pixels or more): a 320-pixel side panel with the
//   conversations, contacts or settings list, its top bar and the
//   navigation bar, a divider, and the main pane with the branch's page
//   (covered by NothingPage or the own profile on the tab branches' roots);
// - narrow: the branch's page across the window; on the branch roots the
//   shell's top bar above it and the navigation bar below it.
// Each branch keeps its own page stack (built when first shown); the one
// navigation shell moves between the two layouts, so resizing keeps every
// page. What the frame shows is decided by ResponsiveShellState.
Item {
    id: shell

    required property RoutePage route
    readonly property AppRouter router: EngineContext.router
    // The branches shown so far (bit n for branch n), whose page stacks stay
    // alive. Assigned, not bound to the current branch: such a binding made
    // it the current one alone again at the next switch, which dropped the
    // stacks (and the open pages) of the other branches.
    property int visitedBranches: 0

    // The one playback, for the add button's place.
    NowPlayingState { id: shellPlayback }

    readonly property ResponsiveShellState shellState: ResponsiveShellState {
        router: shell.router
        width: shell.width
        unreadTotal: EngineContext.core ? EngineContext.core.chatUnreadCount : 0
        playbackActive: shellPlayback.shown
    }

    objectName: "responsiveShell"

    Component.onCompleted: visitedBranches = 1 << shell.router.currentBranch

    Connections {
        target: shell.router
        function onCurrentBranchChanged() {
            shell.visitedBranches |= 1 << shell.router.currentBranch
        }
    }

    // Selecting the settings tab again takes every shown settings page back
    // to its top.
    Connections {
        target: shell.shellState
        function onSettingsScrollToTopRequested() { SettingsScrollReset.scrollToTop() }
        function onOwnProfileScrollToTopRequested() { UserContactProfileScroll.scrollToTop() }
    }

    TopBarAction {
        id: profileAction
        label: Tr.myContactProfile
        svgIcon: "home_navbar_contacts"
        showAsIcon: true
        shown: shell.shellState.profileActionShown
        onTriggered: shell.shellState.openProfile()
    }

    TopBarAction {
        id: markAllReadAction
        label: Tr.markAllAsRead
        icon: "mark_chat_read"
        showAsIcon: false
        shown: shell.shellState.markAllReadShown
        onTriggered: shell.shellState.markAllRead()
    }

    PermissionAttentionScope {
        anchors.fill: parent
        router: shell.router

        // Wide layout.
        RowLayout {
            objectName: "wideLayout"
            anchors.fill: parent
            visible: shell.shellState.wide
            spacing: 0

            AdaptiveScaffold {
                objectName: "sidePanel"
                Layout.preferredWidth: 320
                Layout.fillHeight: true
                title: Tr[shell.shellState.titleKey(shell.shellState.wideSidebarIndex)]
                showTopBar: true
                actions: [profileAction, markAllReadAction]
                floatingActionButton: ShellAddButton {
                    visible: shell.shellState.wide && shell.shellState.addButtonShown
                    shellState: shell.shellState
                    bottomMargin: shell.shellState.addButtonBottom
                }
                bottomNavigationBar: DashboardSelectionOverlay {
                    slot: shell.shellState.wide ? DashboardSelection.slot : null
                    // Laid out by bindings, not a positioner: the bar's place
                    // is known as soon as the page is, before the first frame.
                    Item {
                        width: parent.width
                        height: wideNowPlaying.height + wideNavigation.height
                        NowPlayingBar {
                            id: wideNowPlaying
                            width: parent.width
                            bottomPadding: 8
                            allowed: shell.shellState.openConversationId === ""
                        }
                        ShellNavigationBar {
                            id: wideNavigation
                            y: wideNowPlaying.height
                            width: parent.width
                            selectedTab: shell.shellState.selectedTab
                            badgeText: shell.shellState.badgeText
                            onTabTapped: (branch) => shell.shellState.selectTab(branch)
                        }
                    }
                }

                OstrigBackground {
                    anchors.fill: parent
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    // The three lists stay alive while another is shown;
                    // on mail or calendar none is shown.
                    StackLayout {
                        objectName: "sidePanelLists"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: shell.shellState.wideSidebarIndex < 3 ? shell.shellState.wideSidebarIndex : -1

                        ConversationsDashboard {
                            openUid: shell.shellState.openConversationId
                        }
                        ContactDashboard {
                            openConversationUid: shell.shellState.openConversationId
                        }
                        Settings {}
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: Theme.divider
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: Theme.divider
            }

            Item {
                id: widePane
                objectName: "mainPane"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                // Covers the navigation shell, which stays alive offstage: the
                // own profile, loaded from its page's file, or the hint, made
                // by a repeater of at most one item (a Loader of Qt 6.4 cannot
                // make the bound components of this file).
                Item {
                    id: placeholder
                    objectName: "mainPanePlaceholder"
                    readonly property string shown: shell.shellState.wide ? shell.shellState.mainPanePlaceholder : ""
                    // The page shown; null when the navigation shell is.
                    readonly property Item item: ownProfile.item ? ownProfile.item as Item
                                               : nothing.count > 0 ? nothing.itemAt(0) : null
                    anchors.fill: parent
                    z: 1
                    visible: shown !== ""

                    Loader {
                        id: ownProfile
                        anchors.fill: parent
                        active: placeholder.shown === "profile"
                        source: "qrc:/Mervanta/Contacts/qml/UserProfilePage.qml"
                    }
                    Repeater {
                        id: nothing
                        model: placeholder.shown !== "" && placeholder.shown !== "profile" ? 1 : 0
                        Rectangle {
                            anchors.fill: parent
                            color: Theme.pageBackground
                            NothingPage {
                                anchors.fill: parent
                                hint: shell.shellState.nothingHintKey === "selectContactOrGroup"
                                      ? Tr.selectContactOrGroup : ""
                            }
                        }
                    }
                }
            }
        }

        // Narrow layout.
        AdaptiveScaffold {
            objectName: "narrowLayout"
            anchors.fill: parent
            visible: !shell.shellState.wide
            title: Tr[shell.shellState.titleKey(shell.shellState.currentBranch)]
            showTopBar: shell.shellState.topBarShown
            actions: [profileAction, markAllReadAction]
            floatingActionButton: ShellAddButton {
                visible: !shell.shellState.wide && shell.shellState.addButtonShown
                shellState: shell.shellState
                bottomMargin: shell.shellState.addButtonBottom
            }
            bottomNavigationBar: DashboardSelectionOverlay {
                visible: shell.shellState.narrowBarsShown
                slot: !shell.shellState.wide ? DashboardSelection.slot : null
                Item {
                    width: parent.width
                    height: narrowNowPlaying.height + narrowNavigation.height
                    NowPlayingBar {
                        id: narrowNowPlaying
                        width: parent.width
                        bottomPadding: 8
                    }
                    ShellNavigationBar {
                        id: narrowNavigation
                        y: narrowNowPlaying.height
                        width: parent.width
                        selectedTab: shell.shellState.selectedTab
                        badgeText: shell.shellState.badgeText
                        onTabTapped: (branch) => shell.shellState.selectTab(branch)
                    }
                }
            }

            OstrigBackground {
                anchors.fill: parent
                visible: shell.shellState.narrowBarsShown
            }

            Item {
                id: narrowBody
                objectName: "narrowBody"
                anchors.fill: parent
            }
        }
    }

    // The navigation shell: one page stack per visited branch, the current
    // one shown. It lives in the main pane or in the narrow body.
    StackLayout {
        id: navigationShell
        objectName: "navigationShell"
        parent: shell.shellState.wide ? widePane : narrowBody
        anchors.fill: parent
        // Hidden, not only covered, while the wide layout's placeholder is
        // over it: a covered page would still take the keyboard focus and
        // tell assistive technology that it shows.
        visible: !(shell.shellState.wide && shell.shellState.mainPanePlaceholder !== "")
        currentIndex: shell.router.currentBranch

        Repeater {
            model: 5

            // A branch's page stack, made when the branch is first shown.
            Item {
                id: branch
                required property int index
                // The branch's page stack; null until it is made.
                readonly property Item item: stack.count > 0 ? stack.itemAt(0) : null

                Repeater {
                    id: stack
                    model: (shell.visitedBranches & (1 << branch.index)) !== 0 ? 1 : 0
                    RouteStack {
                        anchors.fill: parent
                        navigator: shell.router.branchNavigator(branch.index)
                    }
                }
            }
        }
    }
}
