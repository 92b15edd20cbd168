import QtQuick
import QtQuick.Controls
import Mervanta

// An entry of a PaneMenu: its icon in the on-surface colour and, in place
// of the ink ripple, a plain tint while it is highlighted or pressed.
MenuItem {
    id: item

    icon.color: Theme.onSurface

    background: Rectangle {
        objectName: "paneMenuItemBackground"
        implicitWidth: 200
        implicitHeight: 48
        color: item.down || item.highlighted
               ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, item.down ? 0.12 : 0.08)
               : "transparent"
    }
}
