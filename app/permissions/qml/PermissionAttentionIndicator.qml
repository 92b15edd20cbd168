import QtQuick
import Mervanta
import Mervanta.Permissions

// Wraps the settings tab's icon: the place where a mark would show while the
// nearest PermissionAttentionScope asks for attention. This platform never
// asks, so the icon is shown alone.
Item {
    id: indicator

    default property alias content: stack.data
    // The nearest scope above this item.
    readonly property PermissionAttentionScope scope: {
        for (let item = indicator.parent; item; item = item.parent) {
            if (item.permissionAttentionScope === true)
                return item
        }
        return null
    }
    readonly property bool marked: scope !== null && scope.status.needsAttention

    implicitWidth: stack.childrenRect.width
    implicitHeight: stack.childrenRect.height
    Accessible.ignored: false
    Accessible.name: ""

    Item {
        id: stack
        anchors.fill: parent
        clip: false
    }
}
