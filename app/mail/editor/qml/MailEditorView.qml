pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// An editable mail document: the text editor driven by `editorState`, with
// the formatting marks and quote bars in front of it, list markers, the
// remove button, resize handle and drag of each image embed laid over it,
// and the drop marker of an image being moved. Pasting goes through the
// state (pictures first, then plain text): rich text is never pasted as it
// is, and middle-click pasting is off.
Item {
    id: view

    required property MailEditorState editorState
    property string placeholder: ""
    property bool textAssist: true
    readonly property alias textEdit: edit
    readonly property alias marks: marksOverlay
    readonly property alias dropMarker: dropMarker
    // The position of the embed being moved, −1 when none.
    property int movingEmbed: -1

    function focusEditor() {
        edit.forceActiveFocus()
    }

    objectName: "mailEditorView"
    implicitHeight: Math.max(100, edit.implicitHeight)
    implicitWidth: 400

    // Spell marks, replacements and capitalisation, as the preferences say.
    MailTextAssistState {
        editor: view.textAssist ? view.editorState : null
    }

    Connections {
        target: view.editorState

        function onSelectionRequested(start, end) {
            edit.select(start, end)
        }
    }
    Binding {
        target: view.editorState
        property: "textDocument"
        value: edit.textDocument
    }
    Binding {
        target: view.editorState
        property: "selectionStart"
        value: edit.selectionStart
    }
    Binding {
        target: view.editorState
        property: "selectionEnd"
        value: edit.selectionEnd
    }

    TextEdit {
        id: edit

        objectName: "mailEditorText"
        anchors.left: parent.left
        anchors.right: parent.right
        leftPadding: 11
        rightPadding: 11
        topPadding: 15
        bottomPadding: 15
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        persistentSelection: true
        color: Theme.onSurface
        selectionColor: Theme.highlight
        Accessible.role: Accessible.EditableText
        Accessible.name: view.placeholder

        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Paste)) {
                view.editorState.paste()
                event.accepted = true
            }
        }

        Text {
            anchors.fill: parent
            anchors.leftMargin: edit.leftPadding
            anchors.topMargin: edit.topPadding
            visible: edit.length <= 1 && view.placeholder !== "" && !edit.activeFocus
            text: view.placeholder
            color: Theme.hint
            font.pixelSize: 16
        }
    }
    // Middle-click pasting would bypass the paste hook.
    MouseArea {
        anchors.fill: edit
        acceptedButtons: Qt.MiddleButton
    }

    MailListMarkersOverlay {
        anchors.fill: edit
        editor: view.editorState
        origin: Qt.point(edit.leftPadding, edit.topPadding)
    }
    MailQuoteBarsOverlay {
        anchors.fill: edit
        editor: view.editorState
        origin: Qt.point(edit.leftPadding, edit.topPadding)
        colour: Theme.divider
        rightToLeft: view.LayoutMirroring.enabled
    }
    MailMarksOverlay {
        id: marksOverlay

        objectName: "mailMarks"
        anchors.fill: edit
        editor: view.editorState
        origin: Qt.point(edit.leftPadding, edit.topPadding)
    }

    // The items over each image embed.
    Repeater {
        model: view.editorState.embeds
        delegate: MailImageEmbed {
            required property var modelData

            editorState: view.editorState
            textEdit: edit
            position: modelData.position
            kind: modelData.kind
            storedWidth: modelData.width
            visible: modelData.kind !== "divider"
            onMoveStarted: view.movingEmbed = modelData.position
        }
    }

    DropArea {
        id: drop

        anchors.fill: edit
        keys: ["application/x-mervanta-mail-embed"]
        onEntered: (drag) => {
            if (view.movingEmbed < 0)
                drag.accepted = false
        }
        onPositionChanged: (drag) => {
            const position = edit.positionAt(drag.x, drag.y)
            const caret = edit.positionToRectangle(position)
            dropMarker.x = caret.x
            dropMarker.y = caret.y
            dropMarker.height = caret.height
            dropMarker.visible = true
        }
        onExited: dropMarker.visible = false
        onDropped: (drag) => {
            dropMarker.visible = false
            if (view.movingEmbed >= 0)
                view.editorState.moveImage(view.movingEmbed, edit.positionAt(drag.x, drag.y))
            view.movingEmbed = -1
        }
    }
    Rectangle {
        id: dropMarker

        objectName: "mailDropMarker"
        visible: false
        width: 2
        color: Theme.primary
    }
}
