import QtQuick
import QtQuick.Layouts
import Mervanta

// An algorithm box: the icon in a tinted circle, the name (in the name
// colour when given, else the on-surface colour in the dark theme and
// #111111 in the light one), the subtitle, then the details.
Rectangle {
    id: algorithm

    property string name: ""
    property color nameColour: "transparent"
    property string subtitle: ""
    property string icon: ""
    property color accent: "transparent"
    property string details: ""
    readonly property bool dark: Theme.dark
    objectName: "cryptoAlgorithm"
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

        // The icon's circle centred on the name and subtitle, which wrap in
        // the width beside it.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(iconCircle.height, names.implicitHeight)
            Rectangle {
                id: iconCircle
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 14
                color: Qt.rgba(algorithm.accent.r, algorithm.accent.g, algorithm.accent.b, 0.15)
                SvgIcon {
                    anchors.centerIn: parent
                    name: algorithm.icon
                    iconWidth: 16
                    iconHeight: 16
                    color: algorithm.accent
                }
            }
            Column {
                id: names
                x: iconCircle.width + 8
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "cryptoAlgorithmName"
                    width: parent.width
                    text: algorithm.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: algorithm.nameColour.a > 0 ? algorithm.nameColour
                                                      : (algorithm.dark ? Theme.onSurface : "#111111")
                    font.pixelSize: 16
                    font.bold: true
                }
                Text {
                    width: parent.width
                    text: algorithm.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.onSurface
                    font.pixelSize: 13
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: algorithm.details
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.pixelSize: 14
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.5
        }
    }
}
