import QtQuick
import QtQuick.Controls
import Mervanta

// The popup menu of the mail and calendar panes, in their menu theme: the
// menu colour (black in the dark theme, the surface in the light one),
// corners of 8 outlined with the pane border in the dark theme only, and no
// tinted surface. Its entries are PaneMenuItem (on-surface icons, no ink
// ripple).
Menu {
    id: menu

    // The panes' menu theme of the current theme: {iconColor, menuColor,
    // radius, outline (undefined for none), splash}.
    readonly property var paneTheme: PaneStyle.menuTheme(AppThemes.current)
    readonly property bool outlined: menu.paneTheme.outline !== undefined

    background: Rectangle {
        objectName: "paneMenuBackground"
        implicitWidth: 200
        implicitHeight: 40
        color: menu.paneTheme.menuColor
        radius: menu.paneTheme.radius
        border.width: menu.outlined ? 1 : 0
        border.color: menu.outlined ? menu.paneTheme.outline : "transparent"
    }
}
