import QtQuick
import QtQuick.Controls

// A link of the PIN pages ("Sign Out", "Clear"): its words drawn as a label,
// the link itself an item over them (a label is plain text to assistive
// technology whatever role it is given). A tap, or Space or Enter once Tab
// has reached it, activates it; its words are underlined while it has the
// keyboard focus.
Label {
    id: link

    signal activated()

    font.pixelSize: 16
    font.underline: action.activeFocus
    textFormat: Text.PlainText
    Accessible.ignored: true

    Item {
        id: action

        objectName: link.objectName + "Action"
        anchors.fill: parent
        activeFocusOnTab: true
        Accessible.role: Accessible.Link
        Accessible.name: link.text
        Accessible.focusable: true
        Accessible.onPressAction: link.activated()
        Keys.onSpacePressed: link.activated()
        Keys.onReturnPressed: link.activated()
        Keys.onEnterPressed: link.activated()
        TapHandler { onTapped: link.activated() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
