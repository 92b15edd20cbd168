import QtQuick
import Mervanta
import Mervanta.Calls

// An icon of the call screen by name, `size` pixels square: the widgets'
// line icons "phone", "check", "arrow_back" and "headset_mic", and the
// asset icons otherwise; tinted with `color` (the asset icons keep their
// own colours while it is transparent).
Item {
    id: icon

    required property string name
    property real size: 24
    property color color: "transparent"
    readonly property bool lineIcon: name === "phone" || name === "check" || name === "arrow_back"
                                     || name === "headset_mic"

    implicitWidth: size
    implicitHeight: size

    SvgIcon {
        anchors.fill: parent
        visible: !icon.lineIcon
        name: icon.lineIcon ? "" : icon.name
        iconWidth: icon.size
        iconHeight: icon.size
        color: icon.color
    }

    WidgetIcon {
        anchors.fill: parent
        visible: icon.lineIcon
        name: icon.lineIcon ? icon.name : ""
        size: icon.size
        color: icon.color.a === 0 ? "white" : icon.color
    }
}
