import QtQuick
import QtQuick.Controls
import Mervanta

// A deleted message: a no-entry sign, "This message was deleted" in
// italics and the time; no padlock, tick, quotation or forwarded mark.
Item {
    id: bubble

    property string timeText: ""
    property bool outgoing: false
    property real maxWidth: 300

    readonly property bool dark: Theme.dark
    readonly property ChatBubbleColors colors: ChatBubbleColors {
        dark: bubble.dark; outgoing: bubble.outgoing
    }
    readonly property color faded: Qt.rgba(colors.text.r, colors.text.g, colors.text.b, 192 / 255)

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
        spacing: 6
        ChatIcon { name: "block"; size: 14; color: bubble.faded; anchors.verticalCenter: parent.verticalCenter }
        Label {
            width: Math.min(implicitWidth, bubble.maxWidth - 16 - 20 - 8 - time.implicitWidth)
            text: Tr.messageDeleted
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.italic: true
            font.family: Theme.h5Regular.renderFamily
            font.pixelSize: Theme.h5Regular.pixelSize
            color: bubble.faded
        }
        Item { width: 2; height: 1 }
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
