import QtQuick
import QtQuick.Controls
import Mervanta

// The label of an address row ("TO:"), centred in a 40 x 40 box.
Item {
    id: box

    property string text: ""

    implicitWidth: Math.max(40, label.implicitWidth + 8)
    implicitHeight: 40

    Label {
        id: label

        anchors.centerIn: parent
        text: box.text
        color: Theme.hint
        font.pixelSize: 13
    }
}
