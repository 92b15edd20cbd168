import QtQuick
import Mervanta

// One of the shared widgets' own line icons ("arrow_back", "close", "add",
// "search", "more_vert", "check", "info", "phone", "person", "key", "copy",
// "mark_chat_read", "group_add", "person_add", "share", "edit", "delete",
// "arrow_forward", "cleaning", "spellcheck", "find_replace", "visibility_off",
// "volume_off", "chat_bubble", "call_missed", and the
// permission icons "mic", "notifications", "battery_saver", "camera",
// "photo_library", "bluetooth"), `size` pixels
// square, tinted with `color`.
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
        source: icon.name !== "" ? Assets.tinted("qrc:/widgets/icons/" + icon.name + ".svg", icon.color) : ""
        sourceSize.width: Math.ceil(icon.size * 2)
        sourceSize.height: Math.ceil(icon.size * 2)
        smooth: true
    }
}
