pragma ComponentBehavior: Bound

import QtQuick
import Mervanta
import Mervanta.Mail

// One of the mail workspace's icons ("inbox", "folder", "menu", ...), `size`
// pixels square, tinted with `color`.
Item {
    id: icon

    required property string name
    property real size: 20
    property color color: Theme.onSurface

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        source: icon.name !== "" ? Assets.tinted("qrc:/mail/workspace/icons/" + icon.name + ".svg", icon.color) : ""
        sourceSize.width: Math.ceil(icon.size * 2)
        sourceSize.height: Math.ceil(icon.size * 2)
        smooth: true
    }
}
