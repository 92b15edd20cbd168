pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Chats

// The conversations dashboard: the search bar above the list of every
// conversation, in the core's order. The shell's side panel shows it with
// the uid of the conversation open beside it; the route "/conversations"
// shows it across the window. Its scroll offset is kept under
// "conversations_list", so the list opens where it was left. The state
// decides everything; this file lays it out.
Item {
    id: dashboard

    // Given when the route shows the dashboard; not used.
    property RoutePage route: null
    property string openUid: ""
    readonly property ConversationsDashboardState dashboardState: ConversationsDashboardState {
        l10n: EngineContext.l10n
        router: EngineContext.router
        openUid: dashboard.openUid
        selectionBar: selectionBarComponent
    }
    readonly property string storageKey: "conversations_list"
    // The stored offset until the list is long enough to take it (rows get
    // their heights as their contacts arrive); -1 once taken or given up.
    property real pendingOffset: -1

    objectName: "conversationsDashboard"

    function restoreOffset() {
        if (dashboard.pendingOffset < 0)
            return
        if (dashboard.pendingOffset === 0) {
            dashboard.pendingOffset = -1
        } else if (list.contentHeight - list.height >= dashboard.pendingOffset) {
            list.contentY = dashboard.pendingOffset
            dashboard.pendingOffset = -1
        }
    }

    Component.onCompleted: dashboard.pendingOffset = PageStorage.offset(dashboard.storageKey)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DashboardSearchBar {
            objectName: "conversationsSearch"
            Layout.fillWidth: true
            hint: Tr.search
            onTextEdited: (text) => dashboard.dashboardState.searchText = text
        }

        ListView {
            id: list
            objectName: "conversationsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            visible: dashboard.dashboardState.hasSnapshot
            boundsBehavior: Flickable.StopAtBounds
            // Only the rows the search and the deleted set let through.
            model: dashboard.dashboardState.model.shownRows
            delegate: ConversationListItem {
                width: ListView.view.width
                dashboardState: dashboard.dashboardState
            }
            onContentYChanged: {
                if (dashboard.pendingOffset < 0 && count > 0)
                    PageStorage.setOffset(dashboard.storageKey, contentY)
            }
            onContentHeightChanged: dashboard.restoreOffset()
            onHeightChanged: dashboard.restoreOffset()
            // The user's own scrolling wins over an offset not yet taken.
            onMovementStarted: dashboard.pendingOffset = -1
        }
    }

    Component {
        id: selectionBarComponent

        DashboardSelectionBar {
            objectName: "conversationsSelectionBar"
            actions: {
                const shown = []
                if (dashboard.dashboardState.markReadShown)
                    shown.push(readAction)
                if (dashboard.dashboardState.shareShown)
                    shown.push(shareAction)
                shown.push(hideAction)
                shown.push(deleteAction)
                return shown
            }
            onCancelled: dashboard.dashboardState.cancelSelection()

            DashboardSelectionAction {
                id: readAction
                icon: "mark_chat_read"
                label: Tr.markAsRead
                onTriggered: dashboard.dashboardState.markSelectedRead()
            }
            DashboardSelectionAction {
                id: shareAction
                icon: "share"
                label: Tr.share
                enabled: dashboard.dashboardState.selectedCount > 0
                onTriggered: dashboard.dashboardState.shareSelected()
            }
            DashboardSelectionAction {
                id: hideAction
                icon: "visibility_off"
                label: Tr.hide
                enabled: dashboard.dashboardState.selectedCount > 0
                onTriggered: dashboard.dashboardState.hideSelected()
            }
            DashboardSelectionAction {
                id: deleteAction
                icon: "delete"
                label: Tr.delete_
                colour: Theme.error
                enabled: dashboard.dashboardState.selectedCount > 0
                onTriggered: dashboard.dashboardState.clearSelected()
            }
        }
    }
}
