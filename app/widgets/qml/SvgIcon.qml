import QtQuick
import Mervanta

// A vector icon of the asset table, scaled to fit its box (keeping its
// aspect ratio), centred and clipped, tinted when a colour is given. An
// unknown name draws nothing.
Item {
    id: icon

    required property string name
    required property real iconHeight
    property real iconWidth: 20
    // A tint; transparent for the icon's own colours.
    property color color: "transparent"

    implicitWidth: iconWidth
    implicitHeight: iconHeight
    clip: true

    Image {
        id: image
        anchors.fill: parent
        source: icon.color.a === 0 ? Assets.icon(icon.name) : Assets.tinted(Assets.icon(icon.name), icon.color)
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        smooth: true
    }
}
