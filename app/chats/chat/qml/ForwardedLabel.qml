import QtQuick
import QtQuick.Controls
import Mervanta

// The mark of a forwarded message: a forward arrow and "Forwarded" in
// italics, 4 px above what follows.
Item {
    id: label

    property bool outgoing: false
    // Empty: on-surface at alpha 192 in the dark theme or for own messages,
    // else white at alpha 192.
    property color color: "transparent"
    readonly property bool dark: Theme.dark
    readonly property color shown: color.a > 0 ? color
                                 : (dark || outgoing ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 192 / 255)
                                                     : Qt.rgba(1, 1, 1, 192 / 255))

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight + 4

    Row {
        id: line
        spacing: 4
        ChatIcon { name: "shortcut"; size: 14; color: label.shown; anchors.verticalCenter: parent.verticalCenter }
        Label {
            text: Tr.forwarded
            textFormat: Text.PlainText
            font.italic: true
            font.family: Theme.h6Regular.renderFamily
            font.pixelSize: Theme.h6Regular.pixelSize
            color: label.shown
        }
    }
}
