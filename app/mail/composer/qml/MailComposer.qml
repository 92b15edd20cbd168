pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Mail

// The view that edits a mail being written, over its compose link:
//     MailComposer { session: someSession; layout: MailComposerState.Pane }
// `session` is a MailComposeSession of the main window, or the pop-out
// window's proxy; `layout` is Pane (the workspace's composing pane), Window
// (a pop-out window's whole content) or Inline (a reply inside the reading
// pane, growing with its text; the host scrolls it). It has two halves: the
// top one holds the title row with the status and the header actions, the
// address rows, the subject, the toolbar strip with the send button and the
// emoji panel; the bottom one the attachment chips, the editor and the
// error line. Inline, a host may place the halves apart by giving
// `topHost` and `bottomHost` (the reading pane pins the top half under its
// header and scrolls the bottom half with the mails); each half is then a
// frame open towards the other and a drop target of its own; otherwise one
// frame holds both. Files dropped anywhere on it are attached.
Item {
    id: composer

    // The compose link being edited (see above).
    required property MailComposeLink session
    // MailComposerState.Pane, .Window or .Inline.
    property int layout: MailComposerState.Pane
    // Inline only: the host's scrolling view, in which the caret is kept
    // in sight while typing.
    property Flickable scrollView: null
    // Inline only: the items the two halves are placed in when the host
    // sets both (each half fills its host's width; the host takes the
    // half's height, e.g. from its childrenRect).
    property Item topHost: null
    property Item bottomHost: null
    readonly property MailComposerState composerState: compose
    readonly property bool inline: composer.layout === MailComposerState.Inline
    readonly property bool split: composer.inline && composer.topHost !== null && composer.bottomHost !== null
    readonly property alias topHalf: topHalf
    readonly property alias bottomHalf: bottomHalf
    readonly property alias editorView: editorView
    readonly property alias toolbar: toolbar
    readonly property alias toField: toField
    readonly property alias ccField: ccField
    readonly property alias bccField: bccField
    readonly property alias subjectField: subjectField
    readonly property alias discardDialog: discardDialog

    // Gives the editor the keyboard focus (after every toolbar button).
    function focusEditor() {
        editorView.focusEditor()
    }
    function askDiscard() {
        discardDialog.ask().then(result => {
            if (result === true)
                compose.discard()
        })
    }

    objectName: "mailComposer"
    implicitWidth: 640
    implicitHeight: composer.split ? 0 : composer.inline ? topHalf.implicitHeight + bottomHalf.implicitHeight : 640

    // One half: a drop target for files, with its frame (inline: rounded,
    // open towards the other half) and the drop overlay over its content.
    component Half: DropArea {
        id: half

        // The side that meets the other half (no border, square corners).
        property bool openTop: false
        property bool openBottom: false
        default property alias content: column.data

        implicitHeight: column.implicitHeight
        keys: ["text/uri-list"]

        onEntered: (drag) => {
            if (!drag.hasUrls || compose.busy) {
                drag.accepted = false
                return
            }
            compose.dragOver = true
            drag.accept(Qt.CopyAction)
        }
        onExited: compose.dragOver = false
        onDropped: (drop) => {
            compose.dropFiles(drop.urls)
            drop.accept(Qt.CopyAction)
        }

        Item {
            anchors.fill: parent
            clip: true

            Rectangle {
                objectName: "mailComposerFrame"
                y: half.openTop ? -10 : 0
                width: parent.width
                height: parent.height + (half.openTop ? 10 : 0) + (half.openBottom ? 10 : 0)
                color: Theme.surface
                border.width: composer.inline ? 1 : 0
                border.color: Theme.divider
                radius: composer.inline ? 8 : 0
            }
        }
        ColumnLayout {
            id: column

            width: half.width
            height: composer.inline ? column.implicitHeight : half.height
            spacing: 0
        }
        Repeater {
            model: compose.dragOver ? 1 : 0

            DropFilesOverlay {}
        }
    }

    MailComposerState {
        id: compose

        session: composer.session
        layout: composer.layout
        editor.textColor: Theme.onSurface
        editor.secondaryColor: Theme.hint
        editor.linkColor: Theme.primary
        onFocusEditorRequested: composer.focusEditor()
        onShownChanged: {
            // (Qt.callLater through a name: Qt 6.4's qmllint takes it for a
            // property.) The row is laid out first.
            const later = Qt.callLater
            later(composer.focusRevealed)
        }
    }

    // At start, after the first frame: the To field when the mail has no
    // recipient yet, else the editor.
    Component.onCompleted: {
        const later = Qt.callLater
        later(composer.focusAtStart)
    }
    function focusAtStart() {
        if (compose.focusTo)
            toField.input.forceActiveFocus()
        else
            composer.focusEditor()
    }
    function focusRevealed() {
        if (compose.revealed === MailComposerState.Cc && ccField.visible)
            ccField.input.forceActiveFocus()
        else if (compose.revealed === MailComposerState.Bcc && bccField.visible)
            bccField.input.forceActiveFocus()
    }

    // The caret stays in sight, with 16 pixels around it: in the editor's
    // own scrolling area, or inline in the host's.
    function showCaret() {
        const flick = composer.inline ? composer.scrollView : editorScroll
        const edit = editorView.textEdit
        if (flick === null || !edit.activeFocus)
            return
        const caret = edit.cursorRectangle
        const top = edit.mapToItem(flick.contentItem, caret.x, caret.y).y - 16
        const bottom = top + caret.height + 32
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), bottom - flick.height)
    }
    Connections {
        target: editorView.textEdit

        function onCursorRectangleChanged() {
            composer.showCaret()
        }
    }
    // Inline, the caret comes back into sight once the host's view is laid
    // out again: after it changed its height (the window resized) or its
    // content grew with the editor.
    Connections {
        target: composer.inline ? composer.scrollView : null

        function onHeightChanged() {
            const later = Qt.callLater
            later(composer.showCaret)
        }
        function onContentHeightChanged() {
            const later = Qt.callLater
            later(composer.showCaret)
        }
    }

    ConfirmationDialog {
        id: discardDialog

        objectName: "mailDiscardDialog"
        title: Tr.mailDiscardDraftTitle
        message: Tr.mailDiscardDraftDescription
        cancelLabel: Tr.mailKeepEditing
        confirmLabel: Tr.mailDiscard
        confirmColor: Theme.error
    }
    // The file dialogs, made when one is first asked for.
    Loader {
        id: pickers
    }
    function openPicker(name: string) {
        if (!pickers.item)
            pickers.setSource(Qt.resolvedUrl("MailComposerPickers.qml"), { compose: compose })
        pickers.item[name].open()
    }

    // The title row and the header.
    Half {
        id: topHalf

        objectName: "mailComposerTop"
        parent: composer.split ? composer.topHost : composer
        width: composer.split ? composer.topHost.width : composer.width
        height: topHalf.implicitHeight
        openBottom: true

        // The title and, at its end, the status and the header actions.
        RowLayout {
            objectName: "mailComposerTitleRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            Layout.leftMargin: 16
            spacing: 0

            Label {
                objectName: "mailComposerTitle"
                Layout.fillWidth: true
                text: Tr[compose.titleKey]
                font.pixelSize: 18
                elide: Text.ElideRight
            }
            Item {
                objectName: "mailComposerStatus"
                implicitWidth: 40
                implicitHeight: 40

                BusyIndicator {
                    objectName: "mailComposerSpinner"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    padding: 0
                    visible: compose.busy
                    running: compose.busy
                }
                Label {
                    objectName: "mailComposerSaved"
                    anchors.centerIn: parent
                    visible: !compose.busy
                    text: compose.saved ? "\u2714" : "\u22EF"
                    color: Theme.hint
                    font.pixelSize: 16
                    ToolTip.visible: savedHover.hovered
                    ToolTip.text: compose.saved ? Tr.mailDraftSaved : Tr.mailSavingDraft
                    Accessible.role: Accessible.StaticText
                    Accessible.name: compose.saved ? Tr.mailDraftSaved : Tr.mailSavingDraft

                    HoverHandler { id: savedHover }
                }
            }
            Item { implicitWidth: 8 }
            MailComposerAction {
                objectName: "mailDiscardButton"
                iconName: "delete"
                tip: Tr.mailDiscardDraft
                enabled: !compose.busy
                onClicked: composer.askDiscard()
            }
            MailComposerAction {
                objectName: "mailPopOutButton"
                glyph: "\u2197"
                tip: Tr.mailOpenInNewWindow
                visible: compose.canPopOut
                onClicked: compose.popOut()
            }
            MailComposerAction {
                objectName: "mailCloseButton"
                iconName: "close"
                tip: Tr.mailSaveAndClose
                onClicked: compose.close()
            }
            Item { implicitWidth: 8 }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

        MailRecipientRow {
            id: toRow

            objectName: "mailToRow"
            Layout.fillWidth: true
            Layout.preferredHeight: toRow.implicitHeight
            rightToLeft: toRow.LayoutMirroring.enabled

            MailComposerFieldLabel { text: Tr.mailFieldLabel(Tr.mailTo) }
            MailRecipientField {
                id: toField

                objectName: "mailToField"
                controller: compose.toController
                link: composer.session
                label: Tr.mailTo
                // The row shows Cc and Bcc before the picker, which is made
                // first: Tab follows what shows.
                nextTab: revealCc
            }
            MailComposerAction {
                id: pickTo

                objectName: "mailPickTo"
                KeyNavigation.tab: compose.ccShown ? ccField.firstStop : compose.bccShown ? bccField.firstStop : subjectField
                KeyNavigation.backtab: revealBcc
                iconName: "person_add"
                tip: Tr.mailAddRecipientsTo(Tr.mailTo)
                onClicked: compose.pickRecipients(MailComposerState.To, composer)
            }
            Button {
                id: revealCc

                objectName: "mailRevealCc"
                KeyNavigation.tab: revealBcc
                KeyNavigation.backtab: toField.input
                visible: !compose.ccShown
                flat: true
                implicitHeight: 40
                text: Tr.mailCc
                focusPolicy: Qt.TabFocus
                onClicked: compose.reveal(MailComposerState.Cc)
            }
            Button {
                id: revealBcc

                objectName: "mailRevealBcc"
                KeyNavigation.tab: pickTo
                KeyNavigation.backtab: revealCc
                visible: !compose.bccShown
                flat: true
                implicitHeight: 40
                text: Tr.mailBcc
                focusPolicy: Qt.TabFocus
                onClicked: compose.reveal(MailComposerState.Bcc)
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider; visible: compose.ccShown }
        MailRecipientRow {
            id: ccRow

            objectName: "mailCcRow"
            Layout.fillWidth: true
            Layout.preferredHeight: ccRow.implicitHeight
            visible: compose.ccShown
            rightToLeft: ccRow.LayoutMirroring.enabled

            MailComposerFieldLabel { text: Tr.mailFieldLabel(Tr.mailCc) }
            MailRecipientField {
                id: ccField

                objectName: "mailCcField"
                controller: compose.ccController
                link: composer.session
                label: Tr.mailCc
                previousTab: pickTo
            }
            MailComposerAction {
                id: pickCc

                objectName: "mailPickCc"
                iconName: "person_add"
                tip: Tr.mailAddRecipientsTo(Tr.mailCc)
                onClicked: compose.pickRecipients(MailComposerState.Cc, composer)
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider; visible: compose.bccShown }
        MailRecipientRow {
            id: bccRow

            objectName: "mailBccRow"
            Layout.fillWidth: true
            Layout.preferredHeight: bccRow.implicitHeight
            visible: compose.bccShown
            rightToLeft: bccRow.LayoutMirroring.enabled

            MailComposerFieldLabel { text: Tr.mailFieldLabel(Tr.mailBcc) }
            MailRecipientField {
                id: bccField

                objectName: "mailBccField"
                controller: compose.bccController
                link: composer.session
                label: Tr.mailBcc
                previousTab: compose.ccShown ? pickCc : pickTo
            }
            MailComposerAction {
                id: pickBcc

                objectName: "mailPickBcc"
                iconName: "person_add"
                tip: Tr.mailAddRecipientsTo(Tr.mailBcc)
                onClicked: compose.pickRecipients(MailComposerState.Bcc, composer)
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            spacing: 4

            Label {
                text: Tr.mailSubject
                font.pixelSize: 14
            }
            TextField {
                id: subjectField

                objectName: "mailSubjectField"
                Layout.fillWidth: true
                KeyNavigation.backtab: compose.bccShown ? pickBcc : compose.ccShown ? pickCc : pickTo
                background: null
                font.pixelSize: 14
                text: compose.topic
                Accessible.name: Tr.mailSubject
                onTextEdited: compose.topic = subjectField.text
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            spacing: 4

            Button {
                id: sendButton

                objectName: "mailSendButton"
                highlighted: true
                text: "\u27A4 " + Tr.send
                enabled: !compose.busy
                focusPolicy: Qt.TabFocus
                onClicked: compose.send(Tr.mailNoSubject)
            }
            MailEditorToolbar {
                id: toolbar

                Layout.fillWidth: true
                editorState: compose.editor
                textEdit: editorView.textEdit
                emojiOpen: compose.emojiOpen
                customButtons: [
                    { name: "mailAttachButton", glyph: "\u{1F4CE}", tip: Tr.mailAttachFile, enabled: !compose.busy,
                      action: () => composer.openPicker("attachPicker") },
                    { name: "mailInsertImageButton", glyph: "\u{1F5BC}", tip: Tr.mailInsertImage,
                      action: () => composer.openPicker("imagePicker") }
                ]
                onEmojiToggled: (open) => compose.emojiOpen = open
                onAfterPress: composer.focusEditor()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
        Repeater {
            model: compose.emojiOpen ? 1 : 0

            MailEmojiPanel {
                objectName: "mailComposerEmojiPanel"
                Layout.fillWidth: true
                editorState: compose.editor
                onPicked: composer.focusEditor()
            }
        }

    }

    // The attachments, the editor and the error line.
    Half {
        id: bottomHalf

        objectName: "mailComposerBottom"
        parent: composer.split ? composer.bottomHost : composer
        y: composer.split ? 0 : topHalf.height
        width: composer.split ? composer.bottomHost.width : composer.width
        height: composer.inline ? bottomHalf.implicitHeight : composer.height - topHalf.height
        openTop: true

        // The attachments: at most 100 high, scrolling when longer.
        Flickable {
            id: chipScroll

            objectName: "mailAttachmentChips"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(100, chips.implicitHeight + 12)
            visible: compose.attachments.length > 0
            contentHeight: chips.implicitHeight + 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Flow {
                id: chips

                x: 12
                y: 6
                width: chipScroll.width - 24
                spacing: 6

                Repeater {
                    model: compose.attachments

                    MailAttachmentChip {
                        // An attachment: {name, sizeText, image}.
                        required property var modelData
                        required property int index

                        name: modelData.name !== "" ? modelData.name : Tr.attachment
                        sizeText: modelData.sizeText
                        image: modelData.image
                        removable: !compose.busy
                        onRemoved: compose.removeAttachment(index)
                        onOpened: compose.openAttachment(index)
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.divider
            visible: compose.attachments.length > 0
        }

        // The editor: it fills the rest and scrolls in the fixed layouts;
        // inline it grows with its text, at least 220 high.
        Flickable {
            id: editorScroll

            objectName: "mailEditorScroll"
            Layout.fillWidth: true
            Layout.fillHeight: !composer.inline
            Layout.preferredHeight: composer.inline ? Math.max(220, editorView.implicitHeight) : -1
            contentHeight: Math.max(editorView.implicitHeight, editorScroll.height)
            interactive: !composer.inline
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: composer.inline ? ScrollBar.AlwaysOff : ScrollBar.AlwaysOn }

            // A tap anywhere below the text puts the caret into it; a screen
            // reader reaches the editor itself.
            Item {
                width: editorScroll.width
                height: editorScroll.contentHeight
                Accessible.ignored: true

                TapHandler {
                    onTapped: composer.focusEditor()
                }
            }

            MailEditorView {
                id: editorView

                objectName: "mailComposerEditor"
                width: editorScroll.width
                editorState: compose.editor
                placeholder: Tr.mailWriteMessage
                scrollView: editorScroll
                horizontalPadding: 22
                verticalPadding: 22
            }
        }
        Label {
            objectName: "mailComposerError"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: compose.errorKey !== ""
            text: compose.errorKey !== "" ? Tr[compose.errorKey] : ""
            color: Theme.error
            wrapMode: Text.Wrap
        }
    }
}
