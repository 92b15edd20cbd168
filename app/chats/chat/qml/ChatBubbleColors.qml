import QtQuick

// The colours of a message bubble by theme brightness and direction.
QtObject {
    property var theme
    property bool dark: false
    property bool outgoing: false

    readonly property color fill: outgoing ? (dark ? alpha(theme.primary, 64) : "white")
                                           : (dark ? alpha(theme.surface, 96) : Qt.rgba(0, 0, 0, 155 / 255))
    readonly property color deletedFill: outgoing ? (dark ? alpha(theme.primary, 32) : alpha("white", 155))
                                                  : (dark ? alpha(theme.surface, 64) : Qt.rgba(0, 0, 0, 96 / 255))
    readonly property color border: outgoing ? (dark ? alpha(theme.primary, 64) : alpha(theme.onSurface, 64))
                                             : (dark ? alpha(theme.onSurface, 64) : "transparent")
    readonly property color text: outgoing ? (dark ? theme.onPrimary : "black") : (dark ? theme.onSurface : "white")
    readonly property color footer: !outgoing && !dark ? alpha("white", 192) : alpha(theme.onSurface, 192)
    readonly property color link: outgoing ? theme.primary : theme.incomingLink

    function alpha(c, a) {
        const base = Qt.color(c)
        return Qt.rgba(base.r, base.g, base.b, a / 255)
    }
}
