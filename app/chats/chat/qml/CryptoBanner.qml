import QtQuick
import QtQuick.Controls
import Mervanta

// The protection level of the conversation: a padlock, "Quantum Resistant
// End to End Encryption" and an arrow; a tap opens the protection details.
AbstractButton {
    id: banner

    readonly property bool dark: AppThemes.current.dark
    readonly property var theme: AppThemes.current

    text: EngineContext.l10n.localizations.cryptoBanner
    Accessible.name: text
    implicitWidth: line.implicitWidth + 16
    implicitHeight: line.implicitHeight + 8

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    background: Rectangle {
        radius: 16
        color: Qt.rgba(banner.theme.primary.r, banner.theme.primary.g, banner.theme.primary.b, 64 / 255)
        border.color: banner.theme.primary
    }
    contentItem: Item {
        Row {
            id: line
            anchors.centerIn: parent
            spacing: 4
            ChatIcon { name: "lock"; size: 16; color: banner.theme.onSurface; anchors.verticalCenter: parent.verticalCenter }
            Label {
                text: banner.text
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
            }
            ChatIcon { name: "shortcut"; size: 12; color: banner.theme.primary; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
