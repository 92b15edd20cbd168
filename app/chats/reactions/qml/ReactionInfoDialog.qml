pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Chats

// Who reacted to a message and with what: the quoted message, a chip per
// emoji (and one to add), the user's own reaction with a way to remove it,
// and a row per other reaction. It follows the message and closes itself
// when the last reaction goes.
Popup {
    id: dialog

    property ChatScreenState chat: null
    readonly property ReactionInfoState info: infoState
    readonly property bool dark: Theme.dark
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0

    objectName: "reactionInfoDialog"
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    anchors.centerIn: parent
    padding: 24
    width: infoState.contentWidth(windowWidth, 0, 350) + leftPadding + rightPadding

    ReactionInfoState {
        id: infoState
        chat: dialog.chat
        onCloseRequested: dialog.close()
    }
    onClosed: infoState.close()

    // The title, the content (350 px asked for, the window's room decides;
    // at most 0.6 of the window's height, then it scrolls) and the close
    // button. (The popup's only child: it sizes the popup.)
    Column {
        width: dialog.availableWidth
        spacing: 16

        Label {
            objectName: "reactionInfoTitle"
            text: infoState.title
            textFormat: Text.PlainText
            font.pixelSize: 20
        }
        Item {
            objectName: "reactionInfoContent"
            width: dialog.availableWidth
            height: Math.min(content.implicitHeight, dialog.windowHeight * 0.6)

            ScrollView {
                id: scroller
                anchors.fill: parent
                ScrollBar.vertical.policy: ScrollBar.AsNeeded
                contentWidth: availableWidth
                contentHeight: content.implicitHeight

                Column {
                    id: content
                    width: scroller.availableWidth
                    spacing: 0

                    // The quote never widens the dialog: it reports no width of
                    // its own.
                    Item {
                        objectName: "reactionInfoQuote"
                        visible: infoState.hasItem
                        implicitWidth: 0
                        width: parent.width
                        height: visible ? quote.implicitHeight + 20 : 0
                        ReplyCapsule {
                            id: quote
                            width: parent.width
                            neutral: true
                            previewLines: 2
                            quotedOutgoing: infoState.quoteOutgoing
                            author: infoState.quoteAuthor
                            kind: infoState.quoteKind
                            preview: infoState.quoteText
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 4
                        ReactionChip {
                            objectName: "reactionInfoAddChip"
                            iconSource: "qrc:/chats/voice/icons/add_reaction.svg"
                            accessibleName: Tr.mailInsertEmoji
                            onClicked: sheet.open()
                        }
                        Repeater {
                            model: infoState.chips
                            delegate: ReactionChip {
                                // A chip: {emoji, count, selected}.
                                required property var modelData
                                objectName: "reactionInfoChip"
                                emoji: modelData.emoji
                                count: modelData.count
                                selected: modelData.selected
                                alwaysShowCount: true
                                onClicked: infoState.react(modelData.emoji)
                            }
                        }
                    }
                    Item { width: 1; height: 8 }
                    // The user's own reaction: a click removes it.
                    ItemDelegate {
                        objectName: "reactionInfoOwnRow"
                        visible: infoState.mine !== ""
                        width: parent.width
                        contentItem: RowLayout {
                            spacing: 12
                            Item { implicitWidth: 32; implicitHeight: 32 }
                            Column {
                                Layout.fillWidth: true
                                Label { text: Tr.you; textFormat: Text.PlainText; font.pixelSize: 14 }
                                Label {
                                    text: Tr.clickToRemove
                                    textFormat: Text.PlainText
                                    font.pixelSize: 12
                                    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 192 / 255)
                                }
                            }
                            Label { text: infoState.mine; textFormat: Text.PlainText; font.pixelSize: 20 }
                        }
                        onClicked: infoState.remove()
                    }
                    Repeater {
                        model: infoState.others
                        delegate: RowLayout {
                            id: otherRow
                            // Another member's reaction: {name, emoji}.
                            required property var modelData
                            objectName: "reactionInfoRow"
                            width: parent ? parent.width : 0
                            spacing: 12
                            Item {
                                implicitWidth: 32; implicitHeight: 32
                                ContactAvatarView {
                                    anchors.fill: parent
                                    visible: otherRow.modelData.name !== ""
                                    radius: 16
                                    name: otherRow.modelData.name
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: otherRow.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 14
                            }
                            Label { text: otherRow.modelData.emoji; textFormat: Text.PlainText; font.pixelSize: 20 }
                        }
                    }
                }
            }
        }
        DialogButtonBox {
            width: dialog.availableWidth
            standardButtons: Dialog.Close
            onRejected: dialog.close()
        }
    }

    Popup {
        id: sheet
        objectName: "reactionInfoEmojiSheet"
        parent: Overlay.overlay
        modal: true
        width: parent ? parent.width : 0
        y: parent ? parent.height - height : 0
        padding: 0
        // Built while the sheet is open, not with the chat: by a repeater of
        // at most one item, as a Loader of Qt 6.4 cannot make the bound
        // components of this file. A property of its own: an id in the
        // deferred contentItem makes it immediate.
        contentItem: sheetContent
        readonly property Item sheetContent: Item {
            implicitWidth: keyboards.count > 0 ? keyboards.itemAt(0).implicitWidth : 0
            implicitHeight: keyboards.count > 0 ? keyboards.itemAt(0).implicitHeight : 0

            Repeater {
                id: keyboards
                model: sheet.visible ? 1 : 0

                EmojiKeyboard {
                    anchors.fill: parent
                    onEmojiSelected: (emoji) => {
                        sheet.close()
                        infoState.pick(emoji)
                    }
                }
            }
        }
    }
}
