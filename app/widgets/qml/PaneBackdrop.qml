import QtQuick
import Mervanta

// The backdrop of the mail and calendar panes: in the light theme the pane
// content alone; in the dark theme the content over a surfaceDim box and
// the background pattern.
Item {
    id: backdrop

    default property alias content: holder.data

    readonly property bool dark: Theme.dark
    Rectangle {
        anchors.fill: parent
        visible: backdrop.dark
        color: Theme.surfaceDim.a > 0 ? Theme.surfaceDim : Theme.surface
    }
    Loader {
        anchors.fill: parent
        active: backdrop.dark
        sourceComponent: OstrigBackground {}
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
