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
    // The room around the text: 11 at the sides and 15 above and below
    // unless the owner sets it.
    property real horizontalPadding: 11
    property real verticalPadding: 15
    property bool textAssist: true
    readonly property alias textEdit: edit
    readonly property alias marks: marksOverlay
    readonly property alias dropMarker: dropMarker
    // The position of the embed being moved, −1 when none.
    property int movingEmbed: -1
    // The scroll view around the editor, which scrolls while an image is
    // dragged within 40 pixels of its top or bottom edge.
    property Flickable scrollView: null
    // The pointer of the drag in the scroll view's coordinates, while an
    // image is dragged.
    property real dragViewY: -1

    function focusEditor() {
        edit.forceActiveFocus()
    }

    objectName: "mailEditorView"
    implicitHeight: Math.max(100, edit.implicitHeight)
    implicitWidth: 400

    // Spell marks, replacements and capitalisation, as the preferences say.
    MailTextAssistState {
        id: assist

        editor: view.textAssist ? view.editorState : null
    }

    Connections {
        target: view.editorState

        function onSelectionRequested(start, end) {
            edit.select(start, end)
        }
    }
    // Filling the document as the view is made carries the caret to its
    // end; a body opens with the caret at its head, above anything quoted.
    Component.onCompleted: edit.cursorPosition = 0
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
        leftPadding: view.horizontalPadding
        rightPadding: view.horizontalPadding
        topPadding: view.verticalPadding
        bottomPadding: view.verticalPadding
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        persistentSelection: true
        color: Theme.onSurface
        Accessible.role: Accessible.EditableText
        Accessible.name: view.placeholder
        // Tab and Shift+Tab move on to the next and the previous control, as
        // from every other field of the window, instead of typing a tab.
        activeFocusOnTab: true
        Keys.onTabPressed: (event) => {
            edit.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }
        Keys.onBacktabPressed: (event) => {
            edit.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            event.accepted = true
        }

        // Pasting goes through the state's hook; undo and redo through its
        // history, which keeps changes made in another window.
        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Paste)) {
                view.editorState.paste()
                event.accepted = true
            } else if (event.matches(StandardKey.Undo)) {
                view.editorState.undo()
                event.accepted = true
            } else if (event.matches(StandardKey.Redo)) {
                view.editorState.redo()
                event.accepted = true
            } else if (!edit.readOnly && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
                       && view.editorState.leaveList(event.key)) {
                // Enter on an empty list item, or Backspace at the start
                // of one, ends the list instead.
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
    // Middle-click pasting would bypass the paste hook. A right click opens
    // the editor's menu at the pointer, with the corrections of the
    // misspelled word under it first.
    MouseArea {
        anchors.fill: edit
        acceptedButtons: Qt.MiddleButton | Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                view.openMenu(mouse.x, mouse.y)
        }
    }
    Keys.onMenuPressed: view.openMenu(edit.cursorRectangle.x, edit.cursorRectangle.y + edit.cursorRectangle.height)

    // Opens the menu at (x, y) in the editor's coordinates.
    function openMenu(x, y) {
        const corrections = view.textAssist ? assist.correctionsAt(edit.positionAt(x, y)) : undefined
        menu.corrections = corrections === undefined ? null : corrections
        menu.popup(edit, x, y)
    }

    PaneMenu {
        id: menu

        // The spelling check's answer for the word under the menu (a
        // JavaScript object with its suggestions), or null.
        property var corrections: null
        // Its suggested words (a JavaScript array of strings).
        readonly property var suggestions: menu.corrections ? menu.corrections.suggestions : []

        objectName: "mailEditorMenu"

        Instantiator {
            model: menu.suggestions
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            PaneMenuItem {
                required property string modelData

                objectName: "mailSpellSuggestion"
                text: modelData
                onTriggered: {
                    const word = menu.corrections
                    assist.chooseCorrection(word.start, word.end, word.word, modelData)
                    view.focusEditor()
                }
            }
        }

        component Entry: PaneMenuItem {
            height: visible ? implicitHeight : 0
        }

        MenuSeparator {
            visible: menu.corrections !== null
            height: visible ? implicitHeight : 0
        }
        Entry {
            objectName: "mailAddToDictionary"
            visible: menu.corrections !== null
            text: Tr.addToDictionary
            onTriggered: assist.addToDictionary(menu.corrections.word)
        }
        MenuSeparator {
            visible: menu.corrections !== null
            height: visible ? implicitHeight : 0
        }
        Entry {
            objectName: "mailMenuCut"
            visible: edit.selectedText !== "" && !edit.readOnly
            text: Tr.cut
            onTriggered: edit.cut()
        }
        Entry {
            objectName: "mailMenuCopy"
            visible: edit.selectedText !== ""
            text: Tr.copy
            onTriggered: edit.copy()
        }
        Entry {
            objectName: "mailMenuPaste"
            visible: !edit.readOnly
            text: Tr.paste
            onTriggered: view.editorState.paste()
        }
        Entry {
            objectName: "mailMenuSelectAll"
            text: Tr.selectAll
            onTriggered: edit.selectAll()
        }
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
            // An embed: {position, kind, width}.
            required property var modelData

            editorState: view.editorState
            textEdit: edit
            position: modelData.position
            kind: modelData.kind
            storedWidth: modelData.width
            visible: modelData.kind !== "divider"
            moving: view.movingEmbed === modelData.position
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
        function showMarker(x, y) {
            const caret = edit.positionToRectangle(edit.positionAt(x, y))
            dropMarker.x = caret.x
            dropMarker.y = caret.y
            dropMarker.height = caret.height
            dropMarker.visible = true
        }
        onPositionChanged: (drag) => {
            drop.showMarker(drag.x, drag.y)
            view.dragViewY = view.scrollView ? drop.mapToItem(view.scrollView, drag.x, drag.y).y : -1
        }
        onExited: {
            dropMarker.visible = false
            view.dragViewY = -1
        }
        onDropped: (drag) => {
            dropMarker.visible = false
            view.dragViewY = -1
            if (view.movingEmbed >= 0)
                view.editorState.moveImage(view.movingEmbed, edit.positionAt(drag.x, drag.y))
            view.movingEmbed = -1
        }
    }
    // Edge scrolling: 40 pixels deep at each edge (less in a low view), the
    // marker following the text under the still pointer.
    Timer {
        id: edgeScroll

        readonly property real zone: view.scrollView ? Math.min(80, view.scrollView.height) / 2 : 0
        readonly property int direction: !view.scrollView || view.dragViewY < 0 ? 0
                                         : view.dragViewY < edgeScroll.zone ? -1
                                         : view.dragViewY > view.scrollView.height - edgeScroll.zone ? 1 : 0

        interval: 16
        repeat: true
        running: edgeScroll.direction !== 0
        onTriggered: {
            const flick = view.scrollView
            const top = Math.max(0, flick.contentHeight - flick.height)
            flick.contentY = Math.max(0, Math.min(top, flick.contentY + 20 * edgeScroll.direction))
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
