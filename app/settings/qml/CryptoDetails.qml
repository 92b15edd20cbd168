import QtQuick
import QtQuick.Layouts
import Mervanta

// A details box: a heading (icon in the accent colour, text in the page
// title's colour) and a paragraph; nothing in it glows.
Rectangle {
    id: details

    property string icon: ""
    property color accent: "transparent"
    property string heading: ""
    property string text: ""
    readonly property bool dark: Theme.dark
    objectName: "cryptoDetails"
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: 10
    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.05)

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        // The heading row: the icon centred on the heading, which wraps
        // in the width left of it.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(headingIcon.height, heading.implicitHeight)
            SvgIcon {
                id: headingIcon
                anchors.verticalCenter: parent.verticalCenter
                name: details.icon
                iconWidth: 18
                iconHeight: 18
                color: details.accent
            }
            Text {
                id: heading
                x: headingIcon.width + 8
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                text: details.heading
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: details.dark ? Theme.onSurface : Theme.primary
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
        }
        Text {
            Layout.fillWidth: true
            text: details.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.pixelSize: 14
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.5
        }
    }
}
