import QtQuick
import QtQuick.Controls
import Mervanta

// A light icon button of the camera dialog's control row, named after its
// tooltip.
ToolButton {
    id: button

    property string label: ""
    property string iconName: ""

    Accessible.name: label
    ToolTip.text: label
    ToolTip.visible: hovered && label !== ""
    contentItem: WidgetIcon { name: button.iconName; color: button.enabled ? "white" : "grey" }
}
