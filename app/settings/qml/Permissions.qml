import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Permissions
import Mervanta.Settings

// The permissions page: the permissions that are missing, each of which
// the user can request.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    objectName: "permissions"
    title: Tr.permissionRequestTitle
    showBack: true
    backgroundColor: Theme.surfaceDim

    Flickable {
        anchors.fill: parent
        contentHeight: list.implicitHeight + 40
        clip: true

        PermissionRequestList {
            id: list

            x: 20
            y: 20
            width: parent.width - 40
        }
    }
}
