import QtQuick
import QtQuick.Controls
import Mervanta

// The notice that the peer's key changed: "Key Received:" and the new
// fingerprint in capitals, a padlock and the time at the other end.
Item {
    id: notice

    property string fingerprint: ""
    property string timeText: ""

    readonly property bool dark: Theme.dark
    readonly property color faded: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    implicitHeight: box.height + 4

    Rectangle {
        id: box
        x: 12
        width: parent.width - 24
        height: Math.max(start.implicitHeight, end.implicitHeight) + 16
        radius: 8
        color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 40 / 255)
        border.color: color
        border.width: 1

        Row {
            id: start
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                text: Tr.keyReceived
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
            }
            Label {
                width: Math.min(implicitWidth, box.width - 16 - end.implicitWidth - 120)
                text: notice.fingerprint
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                color: notice.faded
            }
        }
        Row {
            id: end
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            ChatIcon { name: "lock"; size: 12; color: Theme.onSurface; anchors.verticalCenter: parent.verticalCenter }
            Label {
                objectName: "keyNoticeTime"
                text: notice.timeText
                textFormat: Text.PlainText
                font.family: Theme.h6Regular.renderFamily
                font.pixelSize: Theme.h6Regular.pixelSize
                color: notice.faded
            }
        }
    }
}
