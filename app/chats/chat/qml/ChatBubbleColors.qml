import QtQuick
import Mervanta

// The colours of a message bubble by theme brightness and direction.
QtObject {
    property bool dark: false
    property bool outgoing: false

    readonly property color fill: outgoing ? (dark ? alpha(Theme.primary, 64) : "white")
                                           : (dark ? alpha(Theme.surface, 96) : Qt.rgba(0, 0, 0, 155 / 255))
    readonly property color deletedFill: outgoing ? (dark ? alpha(Theme.primary, 32) : alpha("white", 155))
                                                  : (dark ? alpha(Theme.surface, 64) : Qt.rgba(0, 0, 0, 96 / 255))
    readonly property color border: outgoing ? (dark ? alpha(Theme.primary, 64) : alpha(Theme.onSurface, 64))
                                             : (dark ? alpha(Theme.onSurface, 64) : "transparent")
    readonly property color text: outgoing ? (dark ? Theme.onPrimary : "black") : (dark ? Theme.onSurface : "white")
    readonly property color footer: !outgoing && !dark ? alpha("white", 192) : alpha(Theme.onSurface, 192)
    readonly property color link: outgoing ? Theme.primary : Theme.incomingLink

    function alpha(c, a) {
        const base = Qt.color(c)
        return Qt.rgba(base.r, base.g, base.b, a / 255)
    }
}
