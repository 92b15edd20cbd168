import QtQuick
import QtQuick.Layouts
import Mervanta

// A layer page's header: the number in a 32-pixel circle, the title (the
// on-surface colour in the dark theme, primary in the light one) and the
// badge in the accent colour.
ColumnLayout {
    id: header

    property int number: 0
    property color accent: "transparent"
    property string title: ""
    property string badge: ""
    property string badgeIcon: ""
    readonly property bool dark: Theme.dark
    Layout.fillWidth: true
    spacing: 8

    // The number centred on the title, which wraps in the width left of it.
    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(headerNumber.height, headerTitle.implicitHeight)
        CryptoNumber {
            id: headerNumber
            objectName: "cryptoHeaderNumber"
            anchors.verticalCenter: parent.verticalCenter
            number: header.number
            accent: header.accent
            size: 32
        }
        GlowText {
            id: headerTitle
            x: headerNumber.width + 12
            width: parent.width - x
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            color: header.dark ? Theme.onSurface : Theme.primary
            font.pixelSize: 22
            font.bold: true
        }
    }
    Rectangle {
        implicitWidth: badgeRow.implicitWidth + 12
        implicitHeight: badgeRow.implicitHeight + 6
        radius: 6
        color: Qt.rgba(header.accent.r, header.accent.g, header.accent.b, 0.12)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            SvgIcon {
                visible: header.badgeIcon !== ""
                name: header.badgeIcon
                iconWidth: 14
                iconHeight: 14
                color: header.accent
            }
            Text {
                text: header.badge
                textFormat: Text.PlainText
                color: header.accent
                font.pixelSize: 12
                font.bold: true
            }
        }
    }
}
