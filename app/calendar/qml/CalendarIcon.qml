pragma ComponentBehavior: Bound

import QtQuick
import Mervanta
import Mervanta.Calendar

// One of the calendar's line icons ("event", "schedule", "place", ...),
// `size` pixels square, tinted with `color`.
Item {
    id: icon

    required property string name
    property real size: 24
    property color color: "black"

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        source: icon.name !== "" ? Assets.tinted("qrc:/calendar/icons/" + icon.name + ".svg", icon.color) : ""
        sourceSize.width: Math.ceil(icon.size * 2)
        sourceSize.height: Math.ceil(icon.size * 2)
        smooth: true
    }
}
