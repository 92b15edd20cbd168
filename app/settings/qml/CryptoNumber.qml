import QtQuick

// A layer's number in a circle tinted with its accent colour.
Rectangle {
    id: badge

    property int number: 0
    property color accent: "transparent"
    property real size: 26
    property string symbol: ""

    objectName: "cryptoNumber"
    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Qt.rgba(accent.r, accent.g, accent.b, 0.15)

    Text {
        anchors.centerIn: parent
        text: badge.symbol !== "" ? badge.symbol : String(badge.number)
        textFormat: Text.PlainText
        color: badge.accent
        font.bold: true
        font.pixelSize: badge.size / 2
    }
}
