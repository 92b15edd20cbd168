import QtQuick
import QtQuick.Controls
import Mervanta

// The application's check box: shows `value` and, on a tap, emits
// changeRequested(!value); the owner decides what `value` becomes. Border 2
// pixels in the primary colour; filled with the primary colour when
// checked, light grey while hovered unchecked; the check mark in the
// on-primary colour.
AbstractButton {
    id: box

    property bool value: false
    signal changeRequested(bool wanted)
    objectName: "contactListCheckBox"
    implicitWidth: 40
    implicitHeight: 40
    padding: 11
    hoverEnabled: true
    // A check box to assistive technology too (a button that cannot toggle
    // itself is a plain button there); its name is the owner's caption. The
    // owner decides the value: a toggle, by the pointer, the keyboard or a
    // reader's action, asks for the new value, and the box goes on showing
    // the owner's.
    checkable: true
    checked: value
    onCheckedChanged: {
        if (checked === value)
            return
        const wanted = checked
        checked = Qt.binding(() => box.value)
        changeRequested(wanted)
    }

    contentItem: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        radius: 2
        border.width: 2
        border.color: Theme.primary
        color: box.value ? Theme.primary : box.hovered ? "#EEEEEE" : "transparent"

        WidgetIcon {
            anchors.centerIn: parent
            name: "check"
            size: 14
            color: Theme.onPrimary
            visible: box.value
        }
    }

    background: null
}
