pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// A text message: the quotation it answers, the forwarded mark, the text
// with its links (at most 10 lines until "Read more ..." is clicked) and the
// footer of the edited mark, padlock, time and, for own messages, the
// delivery tick. The text can be selected with the mouse and copied (the
// copy keys, or a right click on the selection). Of a text longer than a
// bubble takes (textCut) only the first part is here, and "Read more ..."
// asks for the full-text view instead.
Item {
    id: bubble

    objectName: "chatTextBubble"

    // The message shown. A list reuses its rows: another message starts
    // collapsed and without a selection.
    property string messageId: ""
    property string text: ""
    // The text is the first part of a longer one.
    property bool textCut: false
    property int status: 0
    property string timeText: ""
    property bool outgoing: false
    property bool edited: false
    property bool forwarded: false
    property real maxWidth: 300
    property Component replyCapsule: null
    property bool expanded: false
    // The copy menu of a selection, made when it first opens: most bubbles
    // never need one, and a menu made with each bubble slowed every row.
    property Menu selectionMenu: null
    signal textClicked()
    signal fullTextRequested()

    onMessageIdChanged: {
        expanded = false
        body.deselect()
    }

    // The rest of the text: here when the bubble holds all of it, else in
    // the full-text view.
    function showRest() {
        if (textCut)
            fullTextRequested()
        else
            expanded = true
    }

    function openSelectionMenu(position) {
        if (!selectionMenu)
            selectionMenu = selectionMenuComponent.createObject(body)
        selectionMenu.popup(body, position)
    }
    readonly property bool dark: Theme.dark
    readonly property ChatBubbleColors colors: ChatBubbleColors {
        dark: bubble.dark; outgoing: bubble.outgoing
    }
    readonly property list<string> statusNames: ["pending", "sent", "delivered", "cryptoError", "badContents", "expired",
                                        "attachmentUnavailable"]
    // The content shown: escaped text, links as anchors, the footer reserve.
    readonly property string markup: ChatText.markup(text, outgoing, edited, colors.link, textCut)
    readonly property bool longText: body.lineCount > 10
    readonly property real innerMax: maxWidth - 16

    implicitWidth: Math.min(maxWidth, Math.max(body.implicitWidth, capsules.count > 0 ? capsules.itemAt(0).implicitWidth : 0,
                                               forwardedLabel.visible ? forwardedLabel.implicitWidth : 0,
                                               readMore.visible ? readMore.implicitWidth : 0) + 16)
    implicitHeight: column.implicitHeight + 16

    BubbleShape {
        anchors.fill: parent
        outgoing: bubble.outgoing
        fillColor: bubble.colors.fill
        borderColor: bubble.colors.border
    }

    Column {
        id: column
        x: 8; y: 8
        width: bubble.width - 16
        spacing: 0

        // The capsule is made by a repeater, not a Loader: the row's
        // components are bound, and a Loader of Qt 6.4 cannot make them.
        Repeater {
            id: capsules
            model: bubble.replyCapsule !== null ? 1 : 0
            delegate: bubble.replyCapsule
        }
        Item { width: 1; height: 6; visible: capsules.count > 0 }
        ForwardedLabel {
            id: forwardedLabel
            visible: bubble.forwarded
            outgoing: bubble.outgoing
            color: bubble.colors.footer
        }
        // Shows the text's first 10 lines while it is truncated.
        Item {
            id: textBox
            objectName: "messageTextBox"
            width: body.width
            height: body.truncated && body.contentHeight > 0 ? ChatText.linesHeight(body.textDocument, 10, body.width)
                                                             : body.implicitHeight
            clip: body.truncated

            TextEdit {
                id: body
                objectName: "messageText"
                // More than 10 lines while collapsed: the first 10 show.
                readonly property bool truncated: !bubble.expanded && lineCount > 10
                readonly property int shownLines: truncated ? 10 : lineCount
                // The selection reaches the end of the shown text (its reserve).
                readonly property bool selectionAtEnd: selectionEnd >= length
                width: Math.min(implicitWidth, bubble.innerMax)
                text: bubble.markup
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                // A click does not take the focus from the input; a selection
                // does, so that the copy keys reach it.
                activeFocusOnPress: false
                color: bubble.colors.text
                // The named message style: it follows the text size at once,
                // and its family reaches the colour emoji font.
                font.family: Theme.h5Regular.renderFamily
                font.pixelSize: Theme.h5Regular.pixelSize
                onLinkActivated: (link) => Qt.openUrlExternally(link)
                onSelectedTextChanged: if (selectedText !== "" && !activeFocus) forceActiveFocus()

                function copySelection() {
                    ChatText.copy(selectedText, selectionAtEnd)
                }

                Keys.onPressed: (event) => {
                    if (event.matches(StandardKey.Copy)) {
                        body.copySelection()
                        event.accepted = true
                    } else if (event.matches(StandardKey.SelectAll)) {
                        body.selectAll()
                        event.accepted = true
                    }
                }

                HoverHandler {
                    cursorShape: body.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
                TapHandler {
                    onTapped: if (body.hoveredLink === "") bubble.textClicked()
                }
                // A right click on selected text opens the copy menu; elsewhere
                // it stays the row's long press.
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    gesturePolicy: TapHandler.WithinBounds
                    enabled: body.selectedText !== ""
                    onTapped: (eventPoint) => bubble.openSelectionMenu(eventPoint.position)
                }
            }
        }
        Item { width: 1; height: 4; visible: readMore.visible }
        Label {
            id: readMore
            objectName: "readMore"
            visible: (!bubble.expanded && bubble.longText) || bubble.textCut
            text: Tr.readMore
            textFormat: Text.PlainText
            font.family: Theme.h5Regular.renderFamily
            font.pixelSize: 14
            font.bold: true
            font.underline: true
            color: !bubble.dark && bubble.outgoing ? Qt.rgba(0, 0, 0, 0.5) : Qt.rgba(1, 1, 1, 0.5)
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: bubble.showRest()
            // Tab reaches it; Enter and Space open the rest.
            activeFocusOnTab: visible
            Keys.onReturnPressed: bubble.showRest()
            Keys.onEnterPressed: bubble.showRest()
            Keys.onSpacePressed: bubble.showRest()
            Rectangle {
                anchors.fill: parent
                anchors.margins: -2
                visible: readMore.activeFocus
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: readMore.color
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: bubble.showRest()
            }
        }
    }

    Component {
        id: selectionMenuComponent
        Menu {
            objectName: "selectionMenu"
            MenuItem {
                objectName: "copySelection"
                text: Tr.copy
                onTriggered: body.copySelection()
            }
            MenuItem {
                objectName: "selectAllText"
                text: Tr.selectAll
                onTriggered: body.selectAll()
            }
        }
    }

    // The footer stands where the text's last line ends, over the reserve:
    // at the right of a left-to-right text and at the left of a
    // right-to-left one, whatever the direction of the interface.
    readonly property bool textRightToLeft: ChatText.rightToLeft(text)

    Row {
        id: footer
        objectName: "bubbleFooter"
        LayoutMirroring.enabled: bubble.textRightToLeft
        LayoutMirroring.childrenInherit: true
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 9
        spacing: 4
        Label {
            visible: bubble.edited
            text: Tr.edited
            textFormat: Text.PlainText
            font.italic: ChatText.italicDraws(text, Theme.h6Regular.renderFamily)
            font.family: Theme.h6Regular.renderFamily
            font.pixelSize: Theme.h6Regular.pixelSize
            color: bubble.colors.footer
            rightPadding: 2
        }
        ChatIcon { name: "lock"; size: 12; color: bubble.colors.footer; anchors.verticalCenter: parent.verticalCenter }
        Label {
            text: bubble.timeText
            textFormat: Text.PlainText
            font.family: Theme.h6Regular.renderFamily
            font.pixelSize: Theme.h6Regular.pixelSize
            color: bubble.colors.footer
        }
        CustomCheckBox {
            visible: bubble.outgoing
            status: bubble.statusNames[bubble.status] || "pending"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
