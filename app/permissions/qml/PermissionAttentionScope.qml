import QtQuick
import Mervanta
import Mervanta.Permissions

// Keeps the permission-attention status over the responsive shell; the
// settings tab's icon reads it through PermissionAttentionIndicator. The
// status is refreshed on the three tab locations and when the application
// becomes active again.
Item {
    id: scope

    default property alias content: body.data
    property AppRouter router: EngineContext.router
    readonly property PermissionAttentionScopeState state: PermissionAttentionScopeState {
        router: scope.router
    }
    readonly property permissionAttentionStatus status: state.status
    // How PermissionAttentionIndicator finds its scope.
    readonly property bool permissionAttentionScope: true

    Item {
        id: body
        anchors.fill: parent
    }

    Component.onCompleted: state.refresh()
}
