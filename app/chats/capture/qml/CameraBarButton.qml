import QtQuick
import QtQuick.Controls
import Mervanta.Chats

// A settings button of the camera page's top bar: a white icon at 70 %,
// named after what it sets.
ToolButton {
    id: button

    required property string label
    required property string iconName

    focusPolicy: Qt.NoFocus
    Accessible.name: label
    ToolTip.text: label
    ToolTip.visible: hovered && label !== ""
    ToolTip.delay: 500
    contentItem: ChatIcon {
        name: button.iconName
        color: Qt.rgba(1, 1, 1, button.enabled ? 0.7 : 0.3)
    }
}
