import QtQuick
import QtQuick.Controls
import Mervanta

// One quick action of the profile header: an icon above a small label. An
// action that turns something on and off (`toggles`) is a checkable button
// showing `on`, the owner's value: a toggle, by the pointer, the keyboard or
// a reader's action, asks the owner through `triggered` and the button goes
// on showing the owner's value.
AbstractButton {
    id: action

    property string label: ""
    property string widgetIcon: ""
    property string contactsIcon: ""
    property bool toggles: false
    property bool on: false
    signal triggered()
    implicitWidth: 64
    implicitHeight: 56
    Accessible.name: label
    checkable: action.toggles
    checked: action.on
    onClicked: if (!action.toggles) action.triggered()
    onCheckedChanged: {
        if (!action.toggles || checked === action.on)
            return
        checked = Qt.binding(() => action.on)
        action.triggered()
    }

    FocusRing {
        cornerRadius: 8
        shown: action.visualFocus
    }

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
