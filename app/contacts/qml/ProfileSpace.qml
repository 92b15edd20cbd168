import QtQuick
import QtQuick.Controls
import Mervanta

// A section header: a divider line, then a band with the title in bold.
Column {
    id: space

    property string title: ""
    Rectangle { width: space.width; height: 1; color: Theme.divider }
    Rectangle {
        width: space.width
        height: 36
        color: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface
        Label {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: space.title
            font.bold: true
            color: Theme.onSurface
        }
    }
}
