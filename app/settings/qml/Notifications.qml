import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The notifications page: the message notifications switch.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property NotificationsState notificationsState: notifications
    objectName: "notifications"
    title: Tr.notifications
    showBack: true
    backgroundColor: Theme.surfaceDim

    NotificationsState {
        id: notifications
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        SettingsHeader { Layout.fillWidth: true; title: Tr.messages }
        SwitchWidget {
            objectName: "messageNotificationsSwitch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "chat"
            iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
            title: Tr.enableMessageNotifications
            value: notifications.messageNotifications
            changeHandler: (wanted) => notifications.setMessageNotifications(wanted)
        }
    }
}
