import QtQuick
import QtQuick.Controls
import Mervanta

// The round button that scrolls the chat to its newest message; a red dot
// on its upper trailing corner tells of a new unread message.
AbstractButton {
    id: button

    property bool marker: false
    readonly property bool dark: Theme.dark
    implicitWidth: 35
    implicitHeight: 35
    Accessible.name: Tr.scrollToNewestMessage

    background: Rectangle {
        radius: width / 2
        color: Theme.onSecondary
        border.color: Theme.primary
        border.width: 1
    }
    contentItem: Item {
        ChatIcon { anchors.centerIn: parent; name: "arrow_downward"; size: 30; color: Theme.primary }
    }
    Rectangle {
        objectName: "newMessageMarker"
        visible: button.marker
        width: 10; height: 10; radius: 5
        color: "red"
        x: parent.width - 8
        y: -2
    }
}
