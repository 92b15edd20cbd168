import QtQuick
import QtQuick.Controls
import Mervanta

// A section header: a divider line, then a band with the title in bold.
Column {
    id: space

    property string title: ""
    readonly property var theme: AppThemes.current

    Rectangle { width: space.width; height: 1; color: space.theme.divider }
    Rectangle {
        width: space.width
        height: 36
        color: space.theme.surfaceContainer.a > 0 ? space.theme.surfaceContainer : space.theme.surface
        Label {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: space.title
            font.bold: true
            color: space.theme.onSurface
        }
    }
}
