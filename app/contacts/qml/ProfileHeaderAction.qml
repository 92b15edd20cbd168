import QtQuick
import QtQuick.Controls
import Mervanta

// One quick action of the profile header: an icon above a small label.
AbstractButton {
    id: action

    property string label: ""
    property string widgetIcon: ""
    property string contactsIcon: ""
    signal triggered()
    implicitWidth: 64
    implicitHeight: 56
    Accessible.name: label
    onClicked: triggered()

    contentItem: Column {
        spacing: 2
        Item {
            width: parent.width
            height: 24
            WidgetIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: action.widgetIcon !== ""
                name: action.widgetIcon
                color: Theme.primary
            }
            ContactsIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: action.contactsIcon !== ""
                name: action.contactsIcon !== "" ? action.contactsIcon : "star"
                color: Theme.primary
            }
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: action.label
            font.pixelSize: 11
            color: Theme.onSurface
        }
    }
}
