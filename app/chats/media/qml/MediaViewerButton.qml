import QtQuick
import QtQuick.Controls
import Mervanta.Chats

// One circular button of a viewer's top row: a white disc at 70 % opacity
// with a black icon, named after its tooltip.
RoundButton {
    id: button

    required property string label
    required property string iconName

    implicitWidth: 44
    implicitHeight: 44
    padding: 10
    flat: true
    focusPolicy: Qt.NoFocus
    Accessible.name: label
    ToolTip.text: label
    ToolTip.visible: hovered
    ToolTip.delay: 500
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(1, 1, 1, button.down ? 0.9 : 0.7)
    }
    contentItem: ChatIcon {
        name: button.iconName
        color: "black"
    }
}
