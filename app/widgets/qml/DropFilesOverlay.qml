import QtQuick
import QtQuick.Controls
import Mervanta

// The hint over a drop target while files are dragged over it. It fills the
// item it is placed in and takes no input: the drop target below handles
// the drop. Its owner decides when it is shown.
Item {
    id: overlay
    readonly property textStyle textStyle: Theme.h2Light

    anchors.fill: parent
    enabled: false

    Rectangle {
        anchors.fill: parent
        anchors.margins: 10
        color: Theme.secondary
        border.width: 2
        border.color: Theme.primary
        radius: 12

        Label {
            objectName: "dropFilesText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            padding: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.dropFilesHere
            textFormat: Text.PlainText
            color: Theme.onPrimary
            font.family: overlay.textStyle ? overlay.textStyle.renderFamily : font.family
            font.weight: overlay.textStyle ? overlay.textStyle.renderWeight : font.weight
            font.pixelSize: overlay.textStyle ? overlay.textStyle.pixelSize : 24
        }
    }
}
