import QtQuick
import Mervanta

// A value of the information panel that can be copied: its text aligned to
// the end (14 pixels, on-surface), 4 pixels and a 16-pixel copy icon in the
// primary colour; a tap on the icon reports `copied`. A value wider than
// the free width wraps (between words where it can) and shows whole.
Item {
    id: copyable

    property string value: ""

    signal copied()
    readonly property textStyle style: Theme.linkButtonMediumMedium

    implicitHeight: Math.max(valueText.implicitHeight, 16)
    implicitWidth: valueText.implicitWidth + 20

    Text {
        id: valueText
        objectName: "copyableText"
        anchors.right: copyIcon.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, copyable.width - 20)
        text: copyable.value
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        horizontalAlignment: Text.AlignRight
        color: Theme.onSurface
        font.family: copyable.style ? copyable.style.renderFamily : font.family
        font.weight: copyable.style ? copyable.style.renderWeight : font.weight
        font.pixelSize: 14
    }

    WidgetIcon {
        id: copyIcon
        objectName: "copyIcon"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        name: "copy"
        size: 16
        color: Theme.primary
        Accessible.role: Accessible.Button
        Accessible.name: Tr.copy
        Accessible.description: copyable.value
        Accessible.onPressAction: copyable.copied()
        // Tab reaches it; Enter and Space copy.
        activeFocusOnTab: true
        Keys.onReturnPressed: copyable.copied()
        Keys.onEnterPressed: copyable.copied()
        Keys.onSpacePressed: copyable.copied()

        FocusRing {
            cornerRadius: 2
            shown: copyIcon.activeFocus
        }
        TapHandler {
            onTapped: copyable.copied()
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
}
