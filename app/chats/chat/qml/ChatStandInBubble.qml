import QtQuick
import QtQuick.Controls
import Mervanta

// One line that stands for a message this screen does not draw yet (files,
// contact cards, calls, group events).
Item {
    id: bubble

    property string label: ""
    property string timeText: ""
    property bool outgoing: false
    property real maxWidth: 300

    readonly property bool dark: Theme.dark
    readonly property ChatBubbleColors colors: ChatBubbleColors {
        dark: bubble.dark; outgoing: bubble.outgoing
    }

    implicitWidth: Math.min(maxWidth, line.implicitWidth + 16)
    implicitHeight: line.implicitHeight + 16

    BubbleShape {
        anchors.fill: parent
        outgoing: bubble.outgoing
        fillColor: bubble.colors.deletedFill
        borderColor: bubble.colors.border
    }
    Row {
        id: line
        x: 8; y: 8
        spacing: 8
        Label {
            width: Math.min(implicitWidth, bubble.maxWidth - 24 - time.implicitWidth)
            text: bubble.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.h5Regular.renderFamily
            font.pixelSize: Theme.h5Regular.pixelSize
            color: bubble.colors.text
        }
        Label {
            id: time
            text: bubble.timeText
            textFormat: Text.PlainText
            font.family: Theme.h6Regular.renderFamily
            font.pixelSize: Theme.h6Regular.pixelSize
            color: bubble.colors.footer
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
