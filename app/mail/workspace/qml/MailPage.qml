pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The page of "/mail": in a window at least 800 wide the call banner stands
// above the workspace (below 800 the narrow top bar carries it).
Page {
    id: page

    required property RoutePage route
    readonly property alias workspace: workspace
    readonly property real windowWidth: page.Window.window ? page.Window.window.width : page.width
    readonly property bool wide: windowWidth >= 800

    objectName: "mailPage"
    background: null
    // The back button reaches the workspace when nothing above the page
    // can close.
    Component.onCompleted: page.route.setBackHandler(() => page.workspace.handleBack())

    Column {
        anchors.fill: parent
        CallBanner {
            id: banner
            objectName: "mailCallBanner"
            width: parent.width
            visible: page.wide
            height: visible ? implicitHeight : 0
        }
        MailWorkspace {
            id: workspace
            width: parent.width
            height: parent.height - banner.height
            windowWidth: page.windowWidth
        }
    }
}
