import QtQuick
import QtQuick.Controls
import Mervanta

// One attachment of the composer: an image or file mark, the name and,
// smaller and dimmer, the size on one line cut at 260 pixels, and the
// delete mark. The tooltip holds the name and the size; pressing the chip
// opens the attachment.
Rectangle {
    id: chip

    property string name: ""
    property string sizeText: ""
    property bool image: false
    property bool removable: true

    signal removed()
    signal opened()

    objectName: "mailAttachmentChip"
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 32
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: Theme.divider
    ToolTip.visible: hover.hovered
    ToolTip.text: chip.name + " (" + chip.sizeText + ")"
    ToolTip.delay: 500

    HoverHandler {
        id: hover

        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: chip.opened()
    }
    Accessible.role: Accessible.Button
    Accessible.name: chip.name
    Accessible.onPressAction: chip.opened()

    Row {
        id: row

        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.image ? "\u{1F5BC}" : "\u{1F4C4}"
            font.pixelSize: 14
        }
        Label {
            objectName: "mailAttachmentChipText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 260)
            elide: Text.ElideRight
            textFormat: Text.StyledText
            text: chip.escaped(chip.name) + "&nbsp;&nbsp;<font color=\"" + Theme.hint + "\"><small>"
                  + chip.escaped(chip.sizeText) + "</small></font>"
            font.pixelSize: 14
        }
        ToolButton {
            objectName: "mailAttachmentRemove"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
            focusPolicy: Qt.NoFocus
            enabled: chip.removable
            text: "\u2715"
            font.pixelSize: 12
            Accessible.name: Tr.delete_ + " " + chip.name
            onClicked: chip.removed()
        }
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
