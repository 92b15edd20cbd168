import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The advanced information page: device and version facts, read once.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property AdvancedInfoState infoState: info
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    objectName: "advancedInfo"
    title: Tr.advancedInfo
    showBack: true

    AdvancedInfoState {
        id: info
    }

    component InfoRow: ProfileImageEntry {
        // An information row: {icon, title, value}.
        required property var modelData

        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
        icon: modelData.icon === "update" ? "check_for_updates"
              : modelData.icon === "lock" || modelData.icon === "shield" || modelData.icon === "security"
                ? "security" : modelData.icon === "code" ? "advanced_settings" : "settings"
        title: modelData.title
        label: modelData.value
        labelBelow: true
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            SettingsHeader { Layout.fillWidth: true; title: Tr.deviceInformation }
            Repeater {
                model: info.deviceRows
                delegate: InfoRow {}
            }
            SettingsHeader { Layout.fillWidth: true; title: Tr.appInformation }
            Repeater {
                model: info.appRows
                delegate: InfoRow {}
            }
        }
    }
}
