import QtQuick
import Mervanta

// A text of the security pages: in the light theme it glows white (four
// white shadows with blur radii 6, 14, 28 and 50, drawn with the program's
// Gaussian blur of a white copy under the text); `glow` false or the dark
// theme draws it plainly.
Item {
    id: glowText

    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias horizontalAlignment: label.horizontalAlignment
    property alias lineHeight: label.lineHeight
    property bool glow: true
    readonly property bool glowing: glow && !Theme.dark
    readonly property Text textItem: label

    // The deviation of a blur radius, and the margin it spreads over.
    function deviationOf(radius) {
        return 0.57735 * radius + 0.5
    }
    function marginOf(radius) {
        return Math.ceil(3 * deviationOf(radius))
    }

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: copy

        objectName: "glowCopy"
        width: glowText.width
        visible: glowText.glowing
        text: label.text
        font: label.font
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.ProportionalHeight
        lineHeight: label.lineHeight
        horizontalAlignment: label.horizontalAlignment
        color: "white"
    }

    BlurEffect {
        readonly property real margin: glowText.marginOf(6)

        visible: glowText.glowing
        x: -margin
        y: -margin
        width: glowText.width + 2 * margin
        height: glowText.height + 2 * margin
        source: copy
        deviation: glowText.deviationOf(6)
        sourceRect: Qt.rect(-margin, -margin, glowText.width + 2 * margin, glowText.height + 2 * margin)
    }
    BlurEffect {
        readonly property real margin: glowText.marginOf(14)

        visible: glowText.glowing
        x: -margin
        y: -margin
        width: glowText.width + 2 * margin
        height: glowText.height + 2 * margin
        source: copy
        deviation: glowText.deviationOf(14)
        sourceRect: Qt.rect(-margin, -margin, glowText.width + 2 * margin, glowText.height + 2 * margin)
    }
    BlurEffect {
        readonly property real margin: glowText.marginOf(28)

        visible: glowText.glowing
        x: -margin
        y: -margin
        width: glowText.width + 2 * margin
        height: glowText.height + 2 * margin
        source: copy
        deviation: glowText.deviationOf(28)
        sourceRect: Qt.rect(-margin, -margin, glowText.width + 2 * margin, glowText.height + 2 * margin)
    }
    BlurEffect {
        readonly property real margin: glowText.marginOf(50)

        visible: glowText.glowing
        x: -margin
        y: -margin
        width: glowText.width + 2 * margin
        height: glowText.height + 2 * margin
        source: copy
        deviation: glowText.deviationOf(50)
        sourceRect: Qt.rect(-margin, -margin, glowText.width + 2 * margin, glowText.height + 2 * margin)
    }

    Text {
        id: label

        width: glowText.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeightMode: Text.ProportionalHeight
    }
}
