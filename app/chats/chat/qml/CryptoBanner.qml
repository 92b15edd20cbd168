import QtQuick
import QtQuick.Controls
import Mervanta

// The protection level of the conversation: a padlock, "Quantum Resistant
// End to End Encryption" and an arrow; a tap opens the protection details.
AbstractButton {
    id: banner

    readonly property bool dark: Theme.dark
    text: Tr.cryptoBanner
    Accessible.name: text
    implicitWidth: line.implicitWidth + 16
    implicitHeight: line.implicitHeight + 8

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    background: Rectangle {
        radius: 16
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 64 / 255)
        border.color: Theme.primary
    }
    contentItem: bannerContent
    // A property of its own: an id in the deferred contentItem makes it immediate.
    readonly property Item bannerContent: Item {
        Row {
            id: line
            anchors.centerIn: parent
            spacing: 4
            ChatIcon { name: "lock"; size: 16; color: Theme.onSurface; anchors.verticalCenter: parent.verticalCenter }
            Label {
                text: banner.text
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
            }
            ChatIcon { name: "shortcut"; size: 12; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
