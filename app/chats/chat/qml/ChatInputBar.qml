import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Chats
import Mervanta.Input

// The composer at the foot of the chat: the quotation of a reply, the
// attachment and emoji buttons, the text box with its expand toggle, and
// the send button (the microphone while the text is empty). Enter sends
// unless Shift is held or the box is expanded; Control+V or Meta+V pastes
// files, a picture or text. Messages disabled: one line saying so.
Item {
    id: bar

    required property ChatScreenState chat
    readonly property ChatInputState inputState: input
    readonly property alias field: field
    readonly property bool dark: Theme.dark
    readonly property bool showReply: chat.replying && !chat.editing

    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a / 255) }
    function focusField() { field.forceActiveFocus() }

    implicitHeight: chat.sendAllowed ? panel.implicitHeight : disabledText.implicitHeight + 24

    // Escape while the emoji panel is open closes the panel and leaves the
    // chat open: the key is taken before the window's back shortcut sees it.
    Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape && input.emojiPanelOpen
    Keys.onEscapePressed: (event) => {
        event.accepted = input.emojiPanelOpen
        input.emojiPanelOpen = false
    }

    ChatInputState {
        id: input
        conversationUid: bar.chat.uid
        editingText: bar.chat.editingText
        editing: bar.chat.editing
        expanded: EngineContext.theme.isMessagingTextBoxExpanded
        onTextReplaced: (text) => {
            if (controller.text !== text)
                controller.text = text
            controller.setSelection(text.length, text.length)
        }
        onInsertRequested: (text) => field.insertAtCaret(text)
        // After the frame: the selection bar that started the edit is gone
        // and this bar is shown again by then.
        onFocusRequested: {
            const later = Qt.callLater
            later(bar.focusField)
        }
        onSendRequested: (text) => bar.chat.send(text)
        onEditSubmitted: (text) => bar.chat.submitEdit(text)
        onAttachmentsPicked: (paths) => bar.chat.stageFiles(paths, false)
    }
    VoiceNoteRecorder {
        id: recorder
        objectName: "voiceNoteRecorder"
        chat: bar.chat
    }
    TextEditingController {
        id: controller
        onValueChanged: input.text = controller.text
    }
    Connections {
        target: bar.chat
        function onDraftRestored() { input.reloadDraft() }
        function onFocusInputRequested() { field.forceActiveFocus() }
        function onClearFocusRequested() { field.focus = false }
        function onReplyChanged() {
            if (bar.chat.replying) {
                input.emojiPanelOpen = false
                field.forceActiveFocus()
            }
        }
    }

    // The attachment menu and the emoji panel are made the first time they
    // are wanted and kept: opening a chat builds neither.
    Loader {
        id: attachmentMenu
        objectName: "attachmentMenuLoader"
        function open() {
            if (!item) {
                setSource(Qt.resolvedUrl("../../files/qml/AttachmentMenu.qml"), {
                    "parent": bar.Overlay.overlay,
                    "chat": bar.chat,
                    "backdrop": bar.Window.window ? bar.Window.window.contentItem : null
                })
            }
            (item as AttachmentMenu).open()
        }
    }

    Label {
        id: disabledText
        visible: !bar.chat.sendAllowed
        anchors.centerIn: parent
        text: Tr.chatDeactivated
        textFormat: Text.PlainText
    }

    // The voice-note notice, above the bar while it is set.
    Label {
        objectName: "voiceNoteNotice"
        visible: recorder.notification !== ""
        anchors.bottom: panel.top
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        z: 2
        text: recorder.notification
        textFormat: Text.PlainText
        color: Theme.onSecondary
        leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
        background: Rectangle { radius: 12; color: Theme.secondary }
    }

    Rectangle {
        id: panel
        visible: bar.chat.sendAllowed
        width: parent.width
        implicitHeight: content.implicitHeight + 8
        color: Theme.surface
        Rectangle { width: parent.width; height: 1; color: bar.faded(Theme.onSurface, 24) }

        ColumnLayout {
            id: content
            width: parent.width
            y: 4
            spacing: 0

            ReplyCapsule {
                objectName: "inputReplyCapsule"
                visible: bar.showReply
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                neutral: true
                quotedOutgoing: bar.chat.replyOutgoing
                author: bar.chat.replyAuthor
                kind: bar.chat.replyKind
                preview: bar.chat.replyText
                closable: true
                onClosed: bar.chat.cancelReply()
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                ColumnLayout {
                    visible: !input.editing
                    Layout.alignment: Qt.AlignBottom
                    Layout.leftMargin: 4
                    spacing: 8
                    RoundButton {
                        id: sideEmojiButton
                        objectName: "sideEmojiButton"
                        visible: input.expanded
                        implicitWidth: 40; implicitHeight: 40
                        icon.source: input.emojiPanelOpen ? "qrc:/widgets/icons/keyboard.svg" : "qrc:/chats/icons/mood.svg"
                        icon.width: 20; icon.height: 20
                        Accessible.name: Tr.mailInsertEmoji
                        onClicked: input.toggleEmojiPanel()
                        FocusRing { cornerRadius: 20; gap: -2; shown: sideEmojiButton.visualFocus }
                    }
                    RoundButton {
                        objectName: "attachButton"
                        implicitWidth: 40; implicitHeight: 40
                        icon.source: "qrc:/widgets/icons/add.svg"
                        icon.width: 20; icon.height: 20
                        Accessible.name: Tr.attachment
                        onClicked: {
                            input.pickAttachments()
                            attachmentMenu.open()
                        }
                    }
                }

                // While a voice note is recorded: the dustbin just after a
                    // reset, else a red dot and the time, and the shimmering status.
                    RowLayout {
                        objectName: "recordingRow"
                        visible: recorder.recording
                        Layout.fillWidth: true
                        Layout.margins: 8
                        Layout.preferredHeight: 40
                        spacing: 8
                        Loader {
                            active: recorder.justReset
                            visible: active
                            sourceComponent: Component { VoiceNoteDustbin {} }
                        }
                        Rectangle {
                            visible: !recorder.justReset
                            width: 10; height: 10; radius: 5
                            color: "red"
                        }
                        Label {
                            objectName: "recordingElapsed"
                            visible: !recorder.justReset
                            text: recorder.elapsedText
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                        }
                        RecordingShimmer {
                            id: shimmer
                            Layout.fillWidth: true
                            Label {
                                color: shimmer.colour
                                text: recorder.state === VoiceNoteRecorder.Locked ? Tr.tapLockToStop
                                                                                  : Tr.voiceNoteRecording
                                textFormat: Text.PlainText
                            }
                        }
                    }

                Rectangle {
                    objectName: "inputBox"
                    visible: !recorder.recording
                    Layout.fillWidth: true
                    Layout.margins: 8
                    implicitHeight: boxRow.implicitHeight + 4
                    radius: 16
                    color: "transparent"
                    border.width: 1
                    border.color: field.activeFocus ? Theme.primary : bar.faded(Theme.onSurface, 64)

                    // A press anywhere in the box that its buttons and the
                    // field leave free (its edge, the room above and below
                    // the field) puts the caret in the field.
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.IBeamCursor
                        // The field itself is the control a reader names.
                        Accessible.ignored: true
                        onPressed: field.forceActiveFocus()
                    }

                    RowLayout {
                        id: boxRow
                        anchors.fill: parent
                        anchors.margins: 2
                        spacing: 0

                        ToolButton {
                            id: emojiButton
                            objectName: "emojiButton"
                            visible: !input.expanded
                            icon.source: input.emojiPanelOpen ? "qrc:/widgets/icons/keyboard.svg" : "qrc:/chats/icons/mood.svg"
                            icon.width: 20; icon.height: 20
                            Accessible.name: Tr.mailInsertEmoji
                            onClicked: input.toggleEmojiPanel()
                            FocusRing { cornerRadius: 8; gap: -4; shown: emojiButton.visualFocus }
                        }
                        Item { visible: input.expanded; implicitWidth: 12 }
                        ScrollView {
                            Layout.fillWidth: true
                            Layout.minimumHeight: input.expanded ? 100 : 0
                            Layout.maximumHeight: 216
                            implicitHeight: Math.min(216, Math.max(input.expanded ? 100 : 0, field.implicitHeight))

                            SpellCheckTextField {
                                id: field
                                objectName: "chatInputField"
                                controller: controller
                                onPasteRequested: input.paste()
                                spellcheck: EngineContext.theme.spellCheck
                                autocorrect: spellcheck
                                minimumLines: input.expanded ? 5 : 1
                                placeholderText: Tr.typeAMessage
                                background: null
                                font.family: Theme.h5Regular.renderFamily
                                font.pixelSize: Theme.h5Regular.pixelSize

                                function insertAtCaret(text) {
                                    const start = Math.min(selectionStart, selectionEnd)
                                    if (start >= 0) {
                                        remove(selectionStart, selectionEnd)
                                        insert(start, text)
                                        cursorPosition = start + text.length
                                    } else {
                                        insert(length, text)
                                        cursorPosition = length
                                    }
                                }

                                Keys.onPressed: (event) => {
                                    if (event.key === Qt.Key_V
                                            && (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier))) {
                                        input.paste()
                                        event.accepted = true
                                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
                                        // (Qt.callLater through a name: Qt 6.4's qmllint
                                        // takes it for a property.)
                                        const later = Qt.callLater
                                        if (input.enterAction(shift) === ChatInputState.Send)
                                            later(input.sendMessage)
                                        else
                                            insertAtCaret("\n")
                                        event.accepted = true
                                    }
                                }
                            }
                        }
                        ToolButton {
                            objectName: "expandToggle"
                            visible: input.text === ""
                            icon.source: input.expanded ? "qrc:/chats/icons/expand_more.svg" : "qrc:/chats/icons/expand_less.svg"
                            icon.width: 20; icon.height: 20
                            ToolTip.text: Tr.expandedMessagingTextBox
                            ToolTip.visible: hovered
                            Accessible.name: Tr.expandedMessagingTextBox
                            onClicked: input.toggleExpanded()
                        }
                    }
                }

                RoundButton {
                    id: sendButton
                    objectName: "sendButton"
                    visible: input.showSendButton
                    Layout.alignment: Qt.AlignBottom
                    Layout.bottomMargin: 8
                    Layout.rightMargin: 4
                    implicitWidth: 40; implicitHeight: 40
                    enabled: input.canSend
                    icon.source: input.editing ? "qrc:/widgets/icons/check.svg" : "qrc:/chats/icons/send.svg"
                    icon.width: 20; icon.height: 20
                    icon.color: bar.faded(Theme.onPrimary, input.canSend ? 255 : 96)
                    background: Rectangle { radius: 20; color: Theme.primary }
                    Accessible.name: Tr.send
                    onClicked: input.sendMessage()
                    FocusRing { cornerRadius: 20; shown: sendButton.visualFocus }
                }
                RecordButton {
                    visible: !input.showSendButton
                    Layout.alignment: Qt.AlignBottom
                    Layout.bottomMargin: 8
                    Layout.rightMargin: 4
                    recorder: recorder
                }
            }
            Loader {
                objectName: "emojiKeyboardLoader"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                active: input.emojiPanelOpen || item !== null
                visible: input.emojiPanelOpen
                sourceComponent: Component {
                    EmojiKeyboard {
                        // The field keeps the keyboard: Enter then sends.
                        onEmojiSelected: (emoji) => {
                            field.insertAtCaret(emoji)
                            field.forceActiveFocus()
                        }
                    }
                }
            }
        }
    }
}
