pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// The quick reactions at a message: the six quick emoji (and the user's
// own when it is another), the add button that opens the emoji sheet, and
// the info button when the message has reactions. The panel grows in from
// the corner next to the row; its buttons follow one after the other.
Rectangle {
    id: panel

    property string myReaction: ""
    property bool hasReactions: false
    property int reactionTotal: 0
    // The corner it grows from: x 1 on the right, -1 on the left; y 1
    // when the panel stands above the row, -1 below.
    property point alignment: Qt.point(1, -1)
    signal react(string emoji)
    signal info()

    readonly property bool dark: Theme.dark
    readonly property ReactionPanelState state: panelState
    property real run: 0

    objectName: "reactionPanel"
    implicitWidth: buttons.implicitWidth + 12
    implicitHeight: 50
    radius: 24
    color: Theme.surface
    border.width: 1
    border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 24 / 255)
    opacity: Math.min(1, run)
    scale: 0.7 + 0.3 * run
    transformOrigin: alignment.x > 0 ? (alignment.y > 0 ? Item.BottomRight : Item.TopRight)
                                     : (alignment.y > 0 ? Item.BottomLeft : Item.TopLeft)

    ReactionPanelState {
        id: panelState
        myReaction: panel.myReaction
        hasReactions: panel.hasReactions
    }
    NumberAnimation {
        target: panel; property: "run"
        from: 0; to: 1
        duration: 240
        easing.type: Easing.OutBack
        running: true
    }

    // One button's entry: its own stage of the panel's run.
    function stage(index) {
        const start = panelState.stageStart(index)
        const t = Math.max(0, Math.min(1, (panel.run - start) / 0.55))
        return t
    }

    Row {
        id: buttons
        anchors.centerIn: parent
        spacing: 0
        Repeater {
            model: panelState.emojis
            delegate: AbstractButton {
                id: emojiButton
                required property string modelData
                required property int index
                objectName: "reactionPanelEmoji"
                implicitWidth: 40; implicitHeight: 40
                scale: panel.stage(emojiButton.index)
                checked: emojiButton.modelData === panelState.myReaction
                Accessible.name: emojiButton.modelData
                background: Rectangle {
                    radius: 20
                    color: emojiButton.checked ? Qt.rgba(Theme.primary.r, Theme.primary.g,
                                                         Theme.primary.b, 90 / 255) : "transparent"
                    Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
                }
                contentItem: Label {
                    // A colour emoji's glyph is drawn at the size it is shown;
                    // near the start of the button's growth that size rounds to
                    // nothing and no glyph image can be drawn, so the glyph
                    // shows from a tenth of its size on.
                    visible: emojiButton.scale >= 0.1
                    text: emojiButton.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: panel.react(panelState.reactionFor(emojiButton.modelData))
            }
        }
        RoundButton {
            objectName: "reactionPanelAdd"
            flat: true
            implicitWidth: 40; implicitHeight: 40
            scale: panel.stage(panelState.emojis.length)
            icon.source: "qrc:/chats/voice/icons/add_reaction.svg"
            icon.width: 22; icon.height: 22
            icon.color: Theme.onSurface
            Accessible.name: Tr.mailInsertEmoji
            onClicked: sheet.open()
        }
        RoundButton {
            objectName: "reactionPanelInfo"
            visible: panelState.showInfo
            flat: true
            implicitWidth: 40; implicitHeight: 40
            scale: panel.stage(panelState.emojis.length + 1)
            icon.source: "qrc:/widgets/icons/info.svg"
            icon.width: 22; icon.height: 22
            icon.color: Theme.onSurface
            Accessible.name: Tr.reactionCount(panel.reactionTotal)
            onClicked: panel.info()
        }
    }

    // The emoji choice: a sheet from the bottom of the window; a choice
    // closes it and reacts (the own emoji removes the reaction).
    Popup {
        id: sheet
        objectName: "reactionEmojiSheet"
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
                        panel.react(panelState.reactionFor(emoji))
                    }
                }
            }
        }
    }
}
