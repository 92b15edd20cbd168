import QtQuick
import QtQuick.Controls
import Mervanta

// The emoji panel: a scrolling wrap of 40 × 40 cells, 8 apart, on the
// dimmed surface colour. A tap hands the cell's emoji to the owner; the
// panel stays open.
Rectangle {
    id: panel

    // A fixed height; the window decides when below 0.
    property real fixedHeight: -1
    signal emojiSelected(string emoji)

    readonly property bool dark: Theme.dark
    objectName: "emojiKeyboard"
    implicitHeight: emojis.panelHeight(Window.width, Window.height, 0, 0, fixedHeight)
    color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.92)

    EmojiKeyboardState { id: emojis }

    GridView {
        id: grid
        objectName: "emojiGrid"
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        cellWidth: 48
        cellHeight: 48
        model: emojis.emoji
        delegate: Label {
            id: cell
            required property string modelData
            width: 40; height: 40
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: cell.modelData
            textFormat: Text.PlainText
            font.pixelSize: 24
            Accessible.role: Accessible.Button
            Accessible.name: cell.modelData
        }
        // One tap handler for all cells: the cell under the tap.
        TapHandler {
            onTapped: (point) => {
                const index = grid.indexAt(point.position.x + grid.contentX, point.position.y + grid.contentY)
                if (index >= 0)
                    panel.emojiSelected(emojis.emoji[index])
            }
        }
        ScrollBar.vertical: ScrollBar {}
    }
}
