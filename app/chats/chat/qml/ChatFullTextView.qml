pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// The whole of a message too long for its bubble ("Read more ..."): its
// pieces in a list that lays out only those near the viewport, each
// selectable, and a close button. Escape or a click outside closes it.
Popup {
    id: view

    property ChatFullTextModel model: null

    objectName: "fullTextView"
    modal: true
    // Takes the keys, so that Escape closes it.
    focus: true
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 32, 720) : 0
    height: parent ? parent.height - 32 : 0
    padding: 8

    Item {
        anchors.fill: parent

        ToolButton {
            id: closeButton
            objectName: "fullTextClose"
            anchors.right: parent.right
            anchors.top: parent.top
            icon.source: "qrc:/widgets/icons/close.svg"
            icon.color: Theme.onSurface
            ToolTip.text: qsTranslate("QPlatformTheme", "Close")
            ToolTip.visible: hovered
            Accessible.name: ToolTip.text
            onClicked: view.close()
        }

        ListView {
            id: pieces
            objectName: "fullTextPieces"
            anchors.top: closeButton.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            clip: true
            model: view.model
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: TextEdit {
                required property string piece

                objectName: "fullTextPiece"
                width: pieces.width - 16
                x: 8
                text: piece
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                color: Theme.onSurface
                font.pixelSize: 15
            }
        }
    }
}
