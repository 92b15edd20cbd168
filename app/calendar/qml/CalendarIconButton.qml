pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// An icon button of the calendar: the icon (a calendar icon, or a shared
// widget icon when `widgetIcon` is set), its tooltip as accessible name.
ToolButton {
    id: button

    property string iconName: ""
    property bool widgetIcon: false
    property string tip: ""
    property real iconSize: 24
    property color iconColor: "black"

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    hoverEnabled: true
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    Accessible.name: tip

    contentItem: Item {
        CalendarIcon {
            anchors.centerIn: parent
            visible: !button.widgetIcon
            name: button.widgetIcon ? "" : button.iconName
            size: button.iconSize
            color: button.iconColor
        }
        WidgetIcon {
            anchors.centerIn: parent
            visible: button.widgetIcon
            name: button.widgetIcon ? button.iconName : ""
            size: button.iconSize
            color: button.iconColor
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
