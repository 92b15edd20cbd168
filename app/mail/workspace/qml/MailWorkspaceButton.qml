pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// An icon button of the workspace's frame (toolbar, top bar, folder pane):
// one of the workspace's 20 px icons, its tooltip as its accessible name,
// ringed while it has the keyboard's focus.
ToolButton {
    id: button

    property string iconName: ""
    property string tip: ""
    property color iconColor: Theme.onSurface

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    hoverEnabled: true
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500
    Accessible.name: tip
    Accessible.role: Accessible.Button

    FocusRing {
        gap: -1
        cornerRadius: button.width / 2
        shown: button.visualFocus
    }

    contentItem: Item {
        MailIcon {
            anchors.centerIn: parent
            name: button.iconName
            color: button.enabled ? button.iconColor : Qt.rgba(button.iconColor.r, button.iconColor.g,
                                                                button.iconColor.b, 0.38)
        }
    }
}
