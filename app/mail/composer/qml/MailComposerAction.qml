import QtQuick
import QtQuick.Controls
import Mervanta

// An icon button of the composer (a header action, a row's picker): one of
// the shared line icons (`iconName`) or a glyph, 40 pixels square, with its
// tooltip as its accessible name. Tab reaches it; a click leaves the focus
// where it was.
ToolButton {
    id: action

    property string iconName: ""
    property string glyph: ""
    property string tip: ""

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.TabFocus
    text: action.iconName === "" ? action.glyph : ""
    font.pixelSize: 18
    ToolTip.visible: action.hovered && action.tip !== ""
    ToolTip.text: action.tip
    ToolTip.delay: 500
    Accessible.name: action.tip
    Accessible.role: Accessible.Button

    WidgetIcon {
        anchors.centerIn: parent
        visible: action.iconName !== ""
        name: action.iconName
        size: 22
        color: action.enabled ? Theme.onSurface : Theme.hint
    }
}
