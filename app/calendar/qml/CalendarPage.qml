pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// The page of "/calendar": in a window at least 800 wide the call banner
// stands above the workspace (below 800 it is part of the top bar).
Page {
    id: page

    required property RoutePage route
    readonly property alias workspace: workspace
    readonly property bool wide: (page.Window.window ? page.Window.window.width : page.width) >= 800

    objectName: "calendarPage"
    background: null

    Column {
        anchors.fill: parent
        CallBanner {
            id: banner
            width: parent.width
            visible: page.wide
            height: visible ? implicitHeight : 0
        }
        CalendarWorkspace {
            id: workspace
            width: parent.width
            height: parent.height - banner.height
            windowWidth: page.Window.window ? page.Window.window.width : page.width
        }
    }
}
