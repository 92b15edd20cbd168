import QtQuick
import QtQuick.Layouts
import Mervanta

// A note box: an optional icon beside a glowing text, or a column of
// bullets under an optional title.
Rectangle {
    id: note

    property string icon: ""
    property color iconColour: "transparent"
    property string text: ""
    property string title: ""
    default property alias bullets: column.data
    objectName: "cryptoNote"
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: 10
    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.05)

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        GlowText {
            Layout.fillWidth: true
            visible: note.title !== ""
            text: note.title
            color: Theme.onSurface
            font.pixelSize: 16
            font.bold: true
        }
        // The icon centred on the text, which wraps in the width beside it.
        Item {
            Layout.fillWidth: true
            visible: note.text !== ""
            implicitHeight: Math.max(noteIcon.visible ? noteIcon.height : 0, noteText.implicitHeight)
            SvgIcon {
                id: noteIcon
                anchors.verticalCenter: parent.verticalCenter
                visible: note.icon !== ""
                name: note.icon
                iconWidth: 22
                iconHeight: 22
                color: note.iconColour
            }
            GlowText {
                id: noteText
                x: noteIcon.visible ? noteIcon.width + 8 : 0
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                text: note.text
                color: Theme.onSurface
                font.pixelSize: 14
                lineHeight: 1.45
            }
        }
    }
}
