import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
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
    // The branches shown so far, whose page stacks stay alive. Assigned, not
    // bound to the current branch: such a binding made it [current] again at
    // the next switch, which dropped the stacks (and the open pages) of the
    // other branches.
    property var visited: []

    // The pages of the other parts that the shell places: the three lists
    // of the side panel and the own profile of the wide settings root.
    property Component conversationsList: conversationsDashboard
    property Component contactsList: contactsDashboard
    property Component settingsList: settingsPage
    property Component ownProfilePage: ownProfile

    // The one playback, for the add button's place.
    NowPlayingState { id: shellPlayback }

    readonly property ResponsiveShellState shellState: ResponsiveShellState {
        router: shell.router
        width: shell.width
        unreadTotal: EngineContext.core ? EngineContext.core.chatUnreadCount : 0
        playbackActive: shellPlayback.shown
    }

    objectName: "responsiveShell"

    Component.onCompleted: visited = [shell.router.currentBranch]

    Connections {
        target: shell.router
        function onCurrentBranchChanged() {
            if (shell.visited.indexOf(shell.router.currentBranch) < 0)
                shell.visited = shell.visited.concat([shell.router.currentBranch])
        }
    }

    Component {
        id: conversationsDashboard
        ConversationsDashboard {
            openUid: shell.shellState.openConversationId
        }
    }

    Component {
        id: contactsDashboard
        ContactDashboard {
            openConversationUid: shell.shellState.openConversationId
        }
    }

    Component {
        id: settingsPage
        Settings {}
    }

    // Selecting the settings tab again takes every shown settings page back
    // to its top.
    Connections {
        target: shell.shellState
        function onSettingsScrollToTopRequested() { SettingsScrollReset.scrollToTop() }
        function onOwnProfileScrollToTopRequested() { UserContactProfileScroll.scrollToTop() }
    }

    Component {
        id: ownProfile
        UserProfilePage {}
    }

    Component {
        id: listPlaceholder
        Item {
            property int branch: -1
        }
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

                        Loader { sourceComponent: shell.conversationsList }
                        Loader { sourceComponent: shell.contactsList }
                        Loader { sourceComponent: shell.settingsList }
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

                // Covers the navigation shell, which stays alive offstage.
                Loader {
                    objectName: "mainPanePlaceholder"
                    anchors.fill: parent
                    z: 1
                    active: shell.shellState.wide && shell.shellState.mainPanePlaceholder !== ""
                    sourceComponent: shell.shellState.mainPanePlaceholder === "profile" ? shell.ownProfilePage
                                                                                       : nothingComponent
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

    Component {
        id: nothingComponent
        Rectangle {
            color: Theme.pageBackground
            NothingPage {
                anchors.fill: parent
                hint: shell.shellState.nothingHintKey === "selectContactOrGroup" ? Tr.selectContactOrGroup : ""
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
        currentIndex: shell.router.currentBranch

        Repeater {
            model: 5

            Loader {
                id: branchLoader
                required property int index
                active: shell.visited.indexOf(branchLoader.index) >= 0
                sourceComponent: RouteStack {
                    navigator: shell.router.branchNavigator(branchLoader.index)
                }
            }
        }
    }
}
