import QtQuick
import Mervanta

// The icon of an action (a TopBarAction, a DashboardSelectionAction) at a
// size and in a colour: the vector icon `svgIcon` when it has one, else its
// line icon `icon`, else nothing.
Item {
    id: holder

    property string svgIcon: ""
    property string icon: ""
    property real size: 24
    property color color: "black"

    implicitWidth: svgIcon !== "" || icon !== "" ? size : 0
    implicitHeight: size

    SvgIcon {
        anchors.fill: parent
        visible: holder.svgIcon !== ""
        name: holder.svgIcon
        iconWidth: holder.size
        iconHeight: holder.size
        color: holder.color
    }
    WidgetIcon {
        anchors.fill: parent
        visible: holder.svgIcon === "" && holder.icon !== ""
        name: holder.svgIcon === "" ? holder.icon : ""
        size: holder.size
        color: holder.color
    }
}
