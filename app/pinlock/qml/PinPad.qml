pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.PinLock

// The PIN pad: "1 2 3", "4 5 6", "7 8 9", then backspace, "0" and "OK".
// Circles of radius 25 with gaps of 20; radius 20 and gaps of 12 when compact.
GridLayout {
    id: pad

    property bool compact: false
    // Off: every key drawn at half opacity and without effect.
    property bool keysEnabled: true
    // Whether the "OK" label is drawn bright.
    property bool okReady: true
    property string okLabel: "OK"

    signal digit(string value)
    signal backspace()
    signal ok()

    readonly property real radius: compact ? 20 : 25

    columns: 3
    rowSpacing: compact ? 12 : 20
    columnSpacing: compact ? 12 : 20
    opacity: keysEnabled ? 1 : 0.5

    component Key: AbstractButton {
        id: key

        property string label
        property string iconSource
        property bool bright: true

        objectName: "padKey_" + (label !== "" ? label : "backspace")
        implicitWidth: pad.radius * 2
        implicitHeight: pad.radius * 2
        enabled: pad.keysEnabled
        // Tab reaches the keys (Space or Enter presses the one in focus); a
        // tap leaves the focus in the entry field.
        focusPolicy: Qt.TabFocus
        Accessible.name: label !== "" ? label : Tr.secureKeyboardBackspace

        background: Rectangle {
            radius: pad.radius
            color: key.down ? "#55FFFFFF" : "#26FFFFFF"
            border.width: key.visualFocus ? 2 : 0
            border.color: "white"
        }
        contentItem: Item {
            Text {
                anchors.centerIn: parent
                visible: key.iconSource === ""
                text: key.label
                color: "white"
                opacity: key.bright ? 1 : 0.4
                font.pixelSize: pad.compact ? 16 : 20
            }
            Image {
                anchors.centerIn: parent
                visible: key.iconSource !== ""
                source: key.iconSource
                sourceSize.width: pad.compact ? 18 : 22
                sourceSize.height: pad.compact ? 18 : 22
            }
        }
        HoverHandler {
            cursorShape: pad.keysEnabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        }
    }

    Repeater {
        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9"]

        Key {
            required property string modelData
            label: modelData
            onClicked: pad.digit(modelData)
        }
    }
    Key {
        iconSource: "qrc:/pinlock/icons/backspace.svg"
        onClicked: pad.backspace()
    }
    Key {
        label: "0"
        onClicked: pad.digit("0")
    }
    Key {
        objectName: "padKey_ok"
        label: pad.okLabel
        bright: pad.okReady
        onClicked: pad.ok()
    }
}
