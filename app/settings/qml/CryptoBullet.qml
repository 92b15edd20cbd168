import QtQuick
import QtQuick.Layouts
import Mervanta

// A bullet: an icon in the bullet's colour beside the top of a glowing
// text, which wraps in the width beside it.
Item {
    id: bullet

    property string icon: ""
    property color colour: "transparent"
    property string text: ""
    Layout.fillWidth: true
    implicitHeight: Math.max(bulletIcon.height, bulletText.implicitHeight)

    SvgIcon {
        id: bulletIcon
        name: bullet.icon
        iconWidth: 16
        iconHeight: 16
        color: bullet.colour
    }
    GlowText {
        id: bulletText
        x: bulletIcon.width + 8
        width: parent.width - x
        text: bullet.text
        color: Theme.onSurface
        font.pixelSize: 14
        lineHeight: 1.45
    }
}
