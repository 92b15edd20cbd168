import QtQuick
import Mervanta

// The mark shown in place of the avatar of a selected row: a 48-pixel
// circle on the surface colour with a border and a check in the primary
// colour.
Rectangle {
    objectName: "selectedAvatar"
    implicitWidth: 48
    implicitHeight: 48
    radius: 24
    color: Theme.surface
    border.width: 2.04
    border.color: Theme.primary

    WidgetIcon {
        anchors.centerIn: parent
        name: "check"
        size: 24
        color: Theme.primary
    }
}
