import QtQuick
import QtQuick.Controls
import Mervanta

// An icon button of the mail panes: a glyph or one of the shared line
// icons, its tooltip (after 600 ms) as its accessible name, ringed while it
// has the keyboard's focus.
ToolButton {
    id: button

    property string glyph: ""
    property string iconName: ""
    property string tip: ""
    property color tint: Theme.onSurfaceVariant

    implicitWidth: 36
    implicitHeight: 36
    focusPolicy: Qt.TabFocus
    text: button.iconName === "" ? button.glyph : ""
    font.pixelSize: 18
    ToolTip.visible: button.hovered && button.tip !== ""
    ToolTip.text: button.tip
    ToolTip.delay: 600
    Accessible.name: button.tip
    Accessible.role: Accessible.Button

    FocusRing {
        gap: -1
        cornerRadius: button.width / 2
        shown: button.visualFocus
    }
    WidgetIcon {
        anchors.centerIn: parent
        visible: button.iconName !== ""
        name: button.iconName
        size: 20
        color: button.tint
    }
}
