import QtQuick
import Mervanta

// One of the chat's line icons ("lock", "arrow_downward", "mood", "block",
// "shortcut", "expand_less", "expand_more", "send"), `size` pixels square,
// tinted with `color`.
Item {
    id: icon

    required property string name
    property real size: 24
    property color color: "black"

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.fill: parent
        source: icon.name !== "" ? Assets.tinted("qrc:/chats/icons/" + icon.name + ".svg", icon.color) : ""
        sourceSize.width: Math.ceil(icon.size * 2)
        sourceSize.height: Math.ceil(icon.size * 2)
        smooth: true
    }
}
