import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// One button of the mail editor's toolbar: a glyph (or an icon), its
// tooltip as its accessible name, shown selected while `checked`.
ToolButton {
    id: button

    property string glyph: ""
    property string tip: ""
    property bool selected: false

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.NoFocus
    checkable: false
    text: button.glyph
    font.pixelSize: 18
    highlighted: button.selected
    ToolTip.visible: button.hovered && button.tip !== ""
    ToolTip.text: button.tip
    ToolTip.delay: 500
    Accessible.name: button.tip
    Accessible.role: Accessible.Button
}
