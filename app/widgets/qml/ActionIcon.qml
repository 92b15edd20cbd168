import QtQuick
import Mervanta

// The icon of a TopBarAction (or any action with `svgIcon` and `icon`) at a
// size and in a colour: the vector icon when it has one, else its line
// icon, else nothing.
Item {
    id: holder

    required property var action
    property real size: 24
    property color color: "black"

    implicitWidth: action && (action.svgIcon !== "" || action.icon !== "") ? size : 0
    implicitHeight: size

    SvgIcon {
        anchors.fill: parent
        visible: holder.action && holder.action.svgIcon !== ""
        name: holder.action ? holder.action.svgIcon : ""
        iconWidth: holder.size
        iconHeight: holder.size
        color: holder.color
    }
    WidgetIcon {
        anchors.fill: parent
        visible: holder.action && holder.action.svgIcon === "" && holder.action.icon !== ""
        name: holder.action && holder.action.svgIcon === "" ? holder.action.icon : ""
        size: holder.size
        color: holder.color
    }
}
