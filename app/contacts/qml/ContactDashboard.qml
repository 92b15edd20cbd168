pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The list of contacts, favourites and groups (and, when picking, chats):
// the search bar, the tab bar and the list of the selected tab. Browsing
// mode without `participants`; picking mode ticks rows in that list.
Item {
    id: dashboard

    property ParticipantList participants: null
    // SelectionType: 0 groups, 1 contact, 2 forward, 3 share.
    property int selectionType: 1
    property bool hideGroups: false
    property string openConversationUid: ""
    readonly property alias dashboardState: dashboardState
    objectName: "contactDashboard"

    ContactDashboardState {
        id: dashboardState
        participants: dashboard.participants
        selectionType: dashboard.selectionType
        hideGroups: dashboard.hideGroups
        openConversationUid: dashboard.openConversationUid
        onNavigate: location => EngineContext.router.go(location)
        onContactFilterChanged: contactList.follow(contactFilter)
        onPublishSelection: DashboardSelection.show(dashboard, selectionBar, () => dashboardState.cancelMultiSelect())
        onHideSelection: DashboardSelection.hide(dashboard)
    }

    ContactListModel {
        id: contactList
        searchText: dashboardState.searchText
    }

    // The picker's Chats tab: the conversations, each row showing its peer.
    ContactListModel {
        id: chatList
        searchText: dashboardState.searchText
    }

    readonly property ContactListModel shownList: dashboardState.currentTab === "conversations" ? chatList : contactList

    Component.onCompleted: {
        if (dashboardState.picking)
            chatList.followConversations()
        contactList.follow(dashboardState.contactFilter)
    }
    Component.onDestruction: DashboardSelection.hide(dashboard)

    Component {
        id: selectionBar

        DashboardSelectionBar {
            onCancelled: dashboardState.cancelMultiSelect()
            actions: [
                DashboardSelectionAction {
                    svgIcon: "share"
                    label: Tr.share
                    enabled: dashboardState.shareAllowed
                    onTriggered: dashboardState.shareSelected(EngineContext.router)
                },
                DashboardSelectionAction {
                    svgIcon: "delete"
                    label: Tr.delete_
                    colour: Theme.destructive
                    onTriggered: dashboardState.deleteSelected()
                }
            ]
        }
    }

    DashboardSearchBar {
        id: searchBar
        objectName: "contactSearch"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        hint: Tr.search
        onTextEdited: text => dashboardState.searchText = text
    }

    TabBar {
        id: tabBar
        objectName: "contactTabs"

        // Each tab counts its label's width plus 24 pixels; the tabs stretch
        // over the width when they fit, else the bar scrolls.
        // The labels' widths, a list of numbers (QList<qreal>, which this
        // Qt's lint cannot match with list<real>).
        readonly property var labelWidths: dashboardState.tabWidths(Array.from(dashboardState.tabs, kind => Tr[kind]),
                                                                    Application.font)
        readonly property bool fits: labelWidths.reduce((sum, w) => sum + w, 0) <= dashboard.width

        anchors { left: parent.left; right: parent.right; top: searchBar.bottom }
        currentIndex: dashboardState.tabIndex
        onCurrentIndexChanged: dashboardState.selectTab(currentIndex)

        Repeater {
            model: dashboardState.tabs

            TabButton {
                id: tab
                required property string modelData
                required property int index
                objectName: "contactTab_" + modelData
                text: Tr[modelData]
                width: tabBar.fits ? dashboard.width / Math.max(1, dashboardState.tabs.length)
                                   : tabBar.labelWidths[index]
                opacity: tabBar.currentIndex === index ? 1 : 0.6
                Accessible.name: text

                FocusRing {
                    gap: -2
                    shown: tab.visualFocus
                }

                // Files dragged over a tab select it; a drop does nothing.
                DropArea {
                    anchors.fill: parent
                    keys: ["text/uri-list"]
                    onEntered: dashboardState.selectTab(tab.index)
                }
            }
        }
    }

    Item {
        id: placeholder
        visible: !dashboard.shownList.loaded
        width: 10
        height: 10
        anchors { top: tabBar.bottom; left: parent.left }
    }

    ListView {
        id: list
        objectName: "contactList"
        anchors { left: parent.left; right: parent.right; top: tabBar.bottom; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        visible: dashboard.shownList.loaded
        // Only the rows that match the search.
        model: visible ? dashboard.shownList.shownRows : null

        delegate: ContactListRow {
            required property int rowIndex
            width: ListView.view.width
            // The list whose shown rows the view lays out (the row's own
            // `list` and `dashboard` properties hide the ids here).
            list: ListView.view && ListView.view.model ? ListView.view.model.sourceModel : null
            index: rowIndex
            dashboard: dashboardState
        }
    }
}
