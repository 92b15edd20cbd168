import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Permissions

// The explanation box and the five permission rows with their buttons
// (microphone, notifications, camera, media, Bluetooth); background
// activity has no row here. The media row asks for the storage permission
// where the platform wants that instead of photos and videos.
ColumnLayout {
    id: list

    property bool dark: true
    readonly property alias listState: listState

    // A row's action failed; the page shows the message when it has a place.
    signal actionFailed()

    spacing: 0

    PermissionRequestListState {
        id: listState
    }

    PermissionRequestReason {
        Layout.fillWidth: true
        dark: list.dark
    }
    Item {
        implicitHeight: 16
    }
    PermissionRequestItem {
        objectName: "microphoneRow"
        Layout.fillWidth: true
        dark: list.dark
        icon: "mic"
        title: Tr.permissionRequestMicTitle
        description: Tr.permissionRequestMicDescription
        permissions: ["microphone"]
        onActionFailed: list.actionFailed()
    }
    PermissionRequestItem {
        objectName: "notificationsRow"
        Layout.fillWidth: true
        dark: list.dark
        icon: "notifications"
        title: Tr.permissionRequestNotificationsTitle
        description: Tr.permissionRequestNotificationsDescription
        permissions: ["notifications"]
        onActionFailed: list.actionFailed()
    }
    PermissionRequestItem {
        objectName: "cameraRow"
        Layout.fillWidth: true
        dark: list.dark
        icon: "camera"
        title: Tr.permissionRequestCameraTitle
        description: Tr.permissionRequestCameraDescription
        permissions: ["camera"]
        onActionFailed: list.actionFailed()
    }
    PermissionRequestItem {
        objectName: "mediaRow"
        Layout.fillWidth: true
        dark: list.dark
        icon: "photo_library"
        title: Tr.permissionRequestMediaTitle
        description: Tr.permissionRequestMediaDescription
        permissions: listState.mediaPermissions
        onActionFailed: list.actionFailed()
    }
    PermissionRequestItem {
        objectName: "bluetoothRow"
        Layout.fillWidth: true
        dark: list.dark
        icon: "bluetooth"
        title: Tr.permissionRequestBluetoothTitle
        description: Tr.permissionRequestBluetoothDescription
        permissions: ["bluetoothConnect"]
        onActionFailed: list.actionFailed()
    }
}
