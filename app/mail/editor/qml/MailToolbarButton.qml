import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// One button of the mail editor's toolbar: a glyph or an icon, its
// tooltip as its accessible name, shown selected while `checked`. Tab
// reaches it; a click leaves the focus (and the selection) in the editor.
ToolButton {
    id: button

    property string glyph: ""
    // An icon of the editor's set ("align_left", ...) instead of a glyph.
    property string iconName: ""
    property string tip: ""
    property bool selected: false

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.TabFocus
    checkable: false
    text: button.iconName === "" ? button.glyph : ""
    icon.source: button.iconName === "" ? ""
                 : Assets.tinted("qrc:/mail/editor/icons/" + button.iconName + ".svg", Theme.onSurface)
    icon.width: 22
    icon.height: 22
    font.pixelSize: 18
    highlighted: button.selected
    ToolTip.visible: button.hovered && button.tip !== ""
    ToolTip.text: button.tip
    ToolTip.delay: 500
    Accessible.name: button.tip
    Accessible.role: Accessible.Button
}
