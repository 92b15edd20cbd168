import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The notifications page: the message notifications switch.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property NotificationsState notificationsState: notifications
    readonly property var scope: EngineContext.l10n
    readonly property var l10n: scope.localizations

    objectName: "notifications"
    title: l10n.notifications
    showBack: true
    backgroundColor: theme.surfaceDim

    NotificationsState {
        id: notifications
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        SettingsHeader { Layout.fillWidth: true; title: page.l10n.messages }
        SwitchWidget {
            objectName: "messageNotificationsSwitch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "chat"
            iconColour: Qt.rgba(page.theme.onSurface.r, page.theme.onSurface.g, page.theme.onSurface.b, 0.5)
            title: page.l10n.enableMessageNotifications
            value: notifications.messageNotifications
            changeHandler: (wanted) => notifications.setMessageNotifications(wanted)
        }
    }
}
