import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The controls laid over one image embed of an editable mail document: a
// remove button at the top end corner, a 32 × 32 resize handle at the
// bottom end corner (inline images only) and dragging to move it. The
// picture itself is drawn by the text layout; the resize preview shows as a
// frame until the handle is released.
Item {
    id: embed

    required property MailEditorState editorState
    required property TextEdit textEdit
    property int position: 0
    property string kind: ""
    property real storedWidth: 0
    // An embed listed before the text field holds the whole document (an
    // editor made on a body that has embeds) has no place yet.
    readonly property bool placed: position + 1 <= textEdit.length
    // What the text's layout depends on: the rectangles are read again
    // whenever it changes (a position's rectangle changes with the layout,
    // which lays out an inserted picture after the embeds were listed).
    readonly property var layout: [textEdit.width, textEdit.contentWidth, textEdit.contentHeight]
    readonly property rect start: layout && placed ? textEdit.positionToRectangle(position) : Qt.rect(0, 0, 0, 0)
    readonly property rect end: layout && placed ? textEdit.positionToRectangle(position + 1) : Qt.rect(0, 0, 0, 0)
    readonly property bool rightToLeft: embed.LayoutMirroring.enabled
    property real previewWidth: -1
    property real startWidth: 0
    property real pressX: 0
    // While the image is being moved, the one left in the document fades.
    property bool moving: false

    signal moveStarted()

    objectName: "mailImageEmbed"
    x: Math.min(start.x, end.x)
    y: start.y + 12
    width: Math.max(0, Math.abs(end.x - start.x))
    height: Math.max(0, start.height - 24)

    Drag.active: dragHandler.active
    Drag.keys: ["application/x-mervanta-mail-embed"]
    Drag.hotSpot.x: width / 2
    Drag.hotSpot.y: height / 2

    DragHandler {
        id: dragHandler

        target: null
        onActiveChanged: if (active) embed.moveStarted()
    }
    HoverHandler {
        cursorShape: Qt.OpenHandCursor
    }

    Rectangle {
        objectName: "movingVeil"
        anchors.fill: parent
        visible: embed.moving && dragHandler.active
        color: Theme.surface
        opacity: 0.6
    }

    Rectangle {
        visible: embed.previewWidth > 0
        width: embed.previewWidth
        height: embed.width > 0 ? embed.height * embed.previewWidth / embed.width : 0
        color: "transparent"
        border.color: Theme.primary
        border.width: 1
    }

    RoundButton {
        id: remove

        objectName: "removeImageButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 6
        anchors.rightMargin: 6
        width: 24
        height: 24
        padding: 4
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        display: AbstractButton.IconOnly
        icon.source: "qrc:/widgets/icons/close.svg"
        icon.width: 16
        icon.height: 16
        icon.color: "white"
        // Black at 150/255 over any picture (the style's own fill is a
        // light grey that ignores the palette).
        background: Rectangle {
            radius: remove.width / 2
            color: Qt.rgba(0, 0, 0, 150 / 255)
        }
        ToolTip.visible: remove.hovered
        ToolTip.text: Tr.mailRemoveImage
        Accessible.name: Tr.mailRemoveImage
        onClicked: embed.editorState.removeEmbed(embed.position)
    }

    Rectangle {
        id: handle

        objectName: "resizeHandle"
        visible: embed.kind === "image"
        width: 32
        height: 32
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        color: "transparent"
        Accessible.role: Accessible.Grip

        MouseArea {
            anchors.fill: parent
            preventStealing: true
            cursorShape: embed.rightToLeft ? Qt.SizeBDiagCursor : Qt.SizeFDiagCursor
            onPressed: (mouse) => {
                embed.startWidth = embed.width
                embed.pressX = mapToGlobal(mouse.x, mouse.y).x
                embed.previewWidth = embed.width
            }
            onPositionChanged: (mouse) => {
                const delta = mapToGlobal(mouse.x, mouse.y).x - embed.pressX
                embed.previewWidth = embed.editorState.resizePreview(
                    embed.startWidth, delta, embed.textEdit.width - embed.textEdit.leftPadding
                    - embed.textEdit.rightPadding, embed.rightToLeft)
            }
            onReleased: {
                const preview = embed.previewWidth
                embed.previewWidth = -1
                embed.editorState.resizeImage(embed.position, embed.startWidth, preview)
            }
            onCanceled: embed.previewWidth = -1
        }
    }
}
