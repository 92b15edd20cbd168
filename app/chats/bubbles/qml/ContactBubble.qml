import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// A shared contact card, 300 px wide: the avatar, the name, "@" and the
// user name, the e-mail when there is one, and the footer. A click outside
// selection mode adds the person and opens the conversation with them.
Item {
    id: bubble

    property string display: ""
    property string alias: ""
    property string email: ""
    property bool outgoing: false
    property string timeText: ""
    property bool forwarded: false
    property bool selectionMode: false
    property Component replyCapsule: null

    readonly property bool dark: Theme.dark
    readonly property ChatBubbleColors colors: ChatBubbleColors {
        dark: bubble.dark; outgoing: bubble.outgoing
    }
    readonly property ContactBubbleState card: cardState

    objectName: "contactBubble"
    implicitWidth: 300
    implicitHeight: column.implicitHeight + 16

    ContactBubbleState {
        id: cardState
        alias: bubble.alias
        router: EngineContext.router
    }

    BubbleShape {
        anchors.fill: parent
        outgoing: bubble.outgoing
        fillColor: bubble.colors.fill
        borderColor: bubble.colors.border
    }
    Column {
        id: column
        x: 8; y: 8
        width: parent.width - 16
        spacing: 0
        // Made by a repeater, not a Loader: the row's components are bound,
        // and a Loader of Qt 6.4 cannot make them.
        Repeater {
            model: bubble.replyCapsule !== null ? 1 : 0
            delegate: bubble.replyCapsule
        }
        Item { visible: bubble.replyCapsule !== null; width: 1; height: 6 }
        ForwardedLabel { visible: bubble.forwarded; outgoing: bubble.outgoing }
        Row {
            width: parent.width
            spacing: 8
            ContactAvatarView {
                anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 40
                radius: 20
                name: bubble.display
            }
            Column {
                width: parent.width - 48 - 20 - footer.implicitWidth
                Label {
                    objectName: "contactCardName"
                    width: parent.width
                    text: bubble.display
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.bold: true
                    color: bubble.colors.text
                }
                Label {
                    width: parent.width
                    text: "@" + bubble.alias
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: bubble.colors.text
                }
                Label {
                    objectName: "contactCardEmail"
                    visible: bubble.email !== ""
                    width: parent.width
                    text: bubble.email
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: bubble.colors.text
                }
            }
            Item { width: 12; height: 1 }
            Row {
                id: footer
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 1
                spacing: 4
                ChatIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock"
                    size: 12
                    color: bubble.colors.footer
                }
                Label {
                    text: bubble.timeText
                    textFormat: Text.PlainText
                    font.family: Theme.h6Regular.renderFamily
                    font.pixelSize: Theme.h6Regular.pixelSize
                    color: bubble.colors.footer
                }
            }
        }
    }
    // The window-wide loading layer while the contact is resolved and
    // added; it goes with the bubble when the chat is left.
    LoadingOverlay {
        id: overlay
    }
    Connections {
        target: cardState
        function onBusyChanged() {
            if (cardState.busy)
                overlay.show()
            else
                overlay.hide()
        }
    }
    MouseArea {
        id: cardArea
        anchors.fill: parent
        enabled: !bubble.selectionMode
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: bubble.display
        Accessible.onPressAction: cardState.open()
        // Tab reaches it; Enter and Space open the card.
        activeFocusOnTab: true
        Keys.onReturnPressed: cardState.open()
        Keys.onEnterPressed: cardState.open()
        Keys.onSpacePressed: cardState.open()
        onClicked: cardState.open()
    }
    Rectangle {
        anchors.fill: parent
        visible: cardArea.activeFocus
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
    }
}
