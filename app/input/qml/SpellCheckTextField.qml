pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Input

// The multi-line text field of the chat input. It mirrors the owner's
// `controller` both ways through an inner spell-check controller, marks
// misspelled words with a red wavy underline while `spellcheck` is on,
// applies the user's replacements before the owner's `inputFormatters`
// (InputFormatterObject items) run, and has a context menu that, after a
// right-click on a misspelled word, offers up to five corrections and "Add
// to dictionary" before cut, copy, paste and select all. The menu's paste
// entry emits pasteRequested(), never the standard paste.
//     SpellCheckTextField {
//         controller: chatController
//         spellcheck: EngineContext.theme.spellCheck
//         onPasteRequested: chatInput.pasteFromClipboard()
//         inputFormatters: autoCapitalize ? [capitalize] : []
//     }
TextArea {
    id: field

    required property TextEditingController controller
    // The context menu's paste entry: the owner pastes.
    signal pasteRequested()
    property bool spellcheck: true
    // The platform's auto-correct hint.
    property bool autocorrect: true
    property int minimumLines: 1
    property alias inputFormatters: fieldState.inputFormatters
    // Where the secondary button was last pressed, in window coordinates;
    // meaningful once `rightClicked` (after the first such press).
    property point rightClickPosition
    property bool rightClicked: false
    readonly property SpellCheckFieldState fieldState: fieldState
    readonly property alias contextMenu: menu

    property bool showingInner: false
    // The owner's hint is the only caption the field shows.
    Accessible.name: placeholderText
    // Tab and Shift+Tab move on to the next and the previous control, as in
    // every other field of the window, instead of typing a tab character.
    Keys.onTabPressed: (event) => {
        field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        event.accepted = true
    }

    // The inner value, where the field shows something else (a formatter
    // changed the edit, or the owner set a value).
    function showInner() {
        const inner = fieldState.inner
        showingInner = true
        if (field.text !== inner.text)
            field.text = inner.text
        const base = inner.selectionBase
        const extent = inner.selectionExtent
        if (base >= 0 && extent >= 0 && base <= field.length && extent <= field.length
                && (field.cursorPosition !== extent
                    || Math.min(base, extent) !== field.selectionStart
                    || Math.max(base, extent) !== field.selectionEnd))
            field.select(base, extent)
        showingInner = false
    }

    // The field's own value after an edit or a caret move.
    function edited() {
        if (showingInner)
            return
        const caret = field.cursorPosition
        let base = caret
        if (field.selectionStart !== field.selectionEnd)
            base = caret === field.selectionStart ? field.selectionEnd : field.selectionStart
        fieldState.edited(field.text, base, caret)
    }

    // The standard entries carry the platform text field's own texts.
    function platformText(source) {
        return qsTranslate("QWidgetTextControl", source).replace("&", "")
    }

    function openMenu() {
        let corrections = null
        if (rightClicked) {
            const local = field.mapFromItem(null, rightClickPosition.x, rightClickPosition.y)
            corrections = fieldState.correctionsAt(field.positionAt(local.x, local.y))
        }
        menu.corrections = corrections || null
        if (rightClicked) {
            const local = field.mapFromItem(null, rightClickPosition.x, rightClickPosition.y)
            menu.popup(field, local.x, local.y)
        } else {
            menu.popup(field, field.cursorRectangle.x, field.cursorRectangle.y + field.cursorRectangle.height)
        }
    }

    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    selectByMouse: true
    cursorVisible: activeFocus
    inputMethodHints: autocorrect ? Qt.ImhMultiLine : (Qt.ImhMultiLine | Qt.ImhNoPredictiveText)
    implicitHeight: Math.max(contentHeight, minimumLines * fontInfo.lineSpacing) + topPadding + bottomPadding

    // The caret and the selection move before the text reports its change:
    // a move alone is taken once the event has been handled, while a change
    // of the text is taken at once, with the caret where the edit left it.
    onTextChanged: edited()
    onCursorPositionChanged: editedLater()
    onSelectionStartChanged: editedLater()
    onSelectionEndChanged: editedLater()
    function editedLater() {
        // Qt.callLater through a name: Qt 6.4's qmllint takes it for a property.
        const later = Qt.callLater
        later(field.edited)
    }
    Keys.onMenuPressed: openMenu()

    Component.onCompleted: {
        fieldState.inner.attachDocument(field.textDocument)
        showInner()
    }

    SpellCheckFieldState {
        id: fieldState

        controller: field.controller
        spellcheck: field.spellcheck
    }

    Connections {
        target: fieldState.inner

        function onValueChanged() {
            field.showInner()
        }
    }

    FontMetrics {
        id: fontInfo
        font: field.font
    }

    // A secondary press remembers where it was; its release opens the menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onPressed: (mouse) => {
            if (mouse.buttons === Qt.RightButton) {
                field.rightClickPosition = mapToItem(null, mouse.x, mouse.y)
                field.rightClicked = true
            }
        }
        onClicked: field.openMenu()
    }

    Menu {
        id: menu

        // The word under the pointer and its corrections, a map {start, end,
        // word, suggestions} from the field's state; null without any.
        property var corrections: null
        readonly property list<string> suggestions: corrections ? corrections.suggestions : []

        objectName: "spellCheckMenu"

        Instantiator {
            model: menu.suggestions
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            MenuItem {
                required property string modelData
                objectName: "spellCheckSuggestion_" + modelData
                text: modelData
                onTriggered: fieldState.chooseCorrection(menu.corrections.start, menu.corrections.end, modelData)
            }
        }

        component Entry: MenuItem {
            height: visible ? implicitHeight : 0
        }

        MenuSeparator {
            visible: menu.corrections !== null
            height: visible ? implicitHeight : 0
        }
        Entry {
            objectName: "spellCheckAddToDictionary"
            visible: menu.corrections !== null
            text: Tr.addToDictionary
            onTriggered: fieldState.addToDictionary(menu.corrections.word)
        }
        MenuSeparator {
            visible: menu.corrections !== null
            height: visible ? implicitHeight : 0
        }
        Entry {
            objectName: "spellCheckCut"
            visible: field.selectedText !== "" && !field.readOnly
            text: field.platformText("Cu&t")
            onTriggered: field.cut()
        }
        Entry {
            objectName: "spellCheckCopy"
            visible: field.selectedText !== ""
            text: field.platformText("&Copy")
            onTriggered: field.copy()
        }
        Entry {
            objectName: "spellCheckPaste"
            text: field.platformText("&Paste")
            onTriggered: field.pasteRequested()
        }
        Entry {
            objectName: "spellCheckSelectAll"
            visible: field.text !== "" && field.selectedText !== field.text
            text: field.platformText("Select All")
            onTriggered: field.selectAll()
        }
    }
}
