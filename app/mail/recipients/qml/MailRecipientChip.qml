pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// One committed address of a recipient field: its name (or the address),
// coloured by whether the directory knows it, a delete button, a tap that
// edits it and a drag that carries it to another field. While dragged the
// chip stays in place at 40 % opacity and a copy follows the pointer,
// held where it was grabbed. The delete button is a stop of Tab (ringed
// while it has the keyboard's focus); deleted by the keyboard, the chip
// hands the focus back to its field.
Item {
    id: chip

    required property MailRecipientFieldState fieldState
    required property string address
    required property int index
    // The field's chip width limit.
    property real maxWidth: 340
    // The field state is gone while a closing composer takes its chips down.
    readonly property bool known: fieldState ? fieldState.isRecipient(address) : false
    readonly property bool own: fieldState ? fieldState.isOwn(address) : false
    readonly property string label: own ? Tr.you : (fieldState ? fieldState.chipLabel(address) : address)
    readonly property color foreground: known ? Theme.primary : Theme.onSurfaceVariant
    property bool dragging: false
    // Where the pointer grabbed the chip.
    property point grab: Qt.point(0, 0)
    readonly property Item removeButton: body.removeButton
    // Where Shift+Tab goes from the delete button; null: the focus chain's
    // previous control.
    property Item previousTab: null

    // The delete button had the focus as the chip went.
    signal focusHandedBack()

    objectName: "mailRecipientChip"
    implicitWidth: Math.min(chip.maxWidth, body.implicitWidth)
    implicitHeight: 32
    opacity: chip.dragging ? 0.4 : 1

    Accessible.role: Accessible.Button
    Accessible.name: chip.label + ", " + (chip.known ? "Mervanta" : Tr.mailNotInDirectory("Mervanta"))

    component ChipBody: Rectangle {
        id: face
        required property string text
        required property color foreground
        required property bool known
        // The delete button takes the keyboard's focus.
        property bool focusable: false
        property Item previousTab: null
        readonly property real removeWidth: remove.width
        readonly property Item removeButton: remove

        signal removeClicked()

        implicitWidth: caption.implicitWidth + remove.implicitWidth + 18
        implicitHeight: 32
        radius: 16
        border.width: 1
        border.color: Qt.rgba(face.foreground.r, face.foreground.g, face.foreground.b, 140 / 255)
        color: face.known ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, (Theme.dark ? 56 : 28) / 255)
                          : Theme.secondaryContainer

        Label {
            id: caption
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: remove.left
            anchors.verticalCenter: parent.verticalCenter
            text: face.text
            color: face.foreground
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
        }
        ToolButton {
            id: remove
            objectName: "mailRecipientRemove"
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 28
            implicitHeight: 28
            padding: 4
            focusPolicy: face.focusable ? Qt.TabFocus : Qt.NoFocus
            KeyNavigation.backtab: face.previousTab
            icon.source: "qrc:/widgets/icons/close.svg"
            icon.color: face.foreground
            icon.width: 16
            icon.height: 16
            ToolTip.visible: remove.hovered
            ToolTip.text: Tr.mailRemoveRecipient
            ToolTip.delay: 500
            Accessible.name: Tr.mailRemoveRecipient
            onClicked: face.removeClicked()

            FocusRing {
                gap: -1
                cornerRadius: remove.width / 2
                shown: remove.visualFocus
            }
        }
    }

    ChipBody {
        id: body
        anchors.fill: parent
        text: chip.label
        foreground: chip.foreground
        known: chip.known
        focusable: true
        previousTab: chip.previousTab
        onRemoveClicked: {
            if (body.removeButton.activeFocus)
                chip.focusHandedBack()
            chip.fieldState.removeAt(chip.index)
        }
    }

    MouseArea {
        id: pointer
        // The delete button keeps its own clicks.
        anchors.fill: parent
        anchors.rightMargin: body.removeWidth + 2
        hoverEnabled: true
        cursorShape: chip.dragging ? Qt.ClosedHandCursor : Qt.PointingHandCursor

        onPressed: (mouse) => {
            chip.grab = Qt.point(mouse.x, mouse.y)
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            if (!chip.dragging && Math.abs(mouse.x - chip.grab.x) + Math.abs(mouse.y - chip.grab.y) < 8)
                return
            const at = chip.mapToItem(ghost.parent, mouse.x - chip.grab.x, mouse.y - chip.grab.y)
            ghost.x = at.x
            ghost.y = at.y
            chip.dragging = true
        }
        onReleased: {
            if (!chip.dragging) {
                chip.fieldState.editAt(chip.index)
                return
            }
            const action = ghost.Drag.drop()
            chip.dragging = false
            // The other field took it: it moves there.
            if (action === Qt.MoveAction)
                chip.fieldState.remove(chip.address)
        }
        onCanceled: chip.dragging = false
    }

    ToolTip.visible: pointer.containsMouse && !chip.dragging
    ToolTip.text: chip.address
    ToolTip.delay: 700

    // The copy that follows the pointer, above everything in the window.
    ChipBody {
        id: ghost
        objectName: "mailRecipientChipGhost"
        parent: chip.Overlay.overlay
        visible: chip.dragging
        width: chip.width
        height: chip.height
        text: chip.label
        foreground: chip.foreground
        known: chip.known
        Drag.active: chip.dragging
        Drag.keys: ["mervanta/mail-recipient"]
        Drag.source: chip
        Drag.hotSpot: chip.grab
        Drag.supportedActions: Qt.MoveAction
        Drag.proposedAction: Qt.MoveAction
    }
}
