import QtQuick
import QtQuick.Controls
import Mervanta

// The page over a pop-out compose window while the main window shows its
// PIN lock: a padlock, what happened and a button that brings the main
// window forward.
Rectangle {
    id: locked

    signal openMain()

    objectName: "mailComposeLocked"
    color: Theme.surface

    // Swallows the pointer: nothing under the page can be reached.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        // A padlock outline, 64 px.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            Rectangle {
                x: 18
                y: 6
                width: 28
                height: 34
                radius: 14
                color: "transparent"
                border.width: 4
                border.color: Theme.onSurface
            }
            Rectangle {
                x: 10
                y: 26
                width: 44
                height: 34
                radius: 6
                color: Theme.surface
                border.width: 4
                border.color: Theme.onSurface
            }
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Tr.mailComposeLocked
            color: Theme.onSurface
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Tr.mailComposeLockedHint
            color: Theme.onSurfaceVariant
            font.pixelSize: 14
        }

        Button {
            objectName: "mailComposeLockedOpen"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            text: Tr.mailComposeLockedOpen
            Accessible.name: Tr.mailComposeLockedOpen
            onClicked: locked.openMain()
        }
    }
}
