import QtQuick
import QtQuick.Layouts
import Mervanta

// A bullet: an icon in the bullet's colour and a glowing text.
RowLayout {
    id: bullet

    property string icon: ""
    property color colour: "transparent"
    property string text: ""
    Layout.fillWidth: true
    spacing: 8

    SvgIcon {
        Layout.alignment: Qt.AlignTop
        name: bullet.icon
        iconWidth: 16
        iconHeight: 16
        color: bullet.colour
    }
    GlowText {
        Layout.fillWidth: true
        text: bullet.text
        color: Theme.onSurface
        font.pixelSize: 14
        lineHeight: 1.45
    }
}
