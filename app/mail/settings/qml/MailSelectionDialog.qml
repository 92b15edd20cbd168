pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// One of the mail settings' selection dialogs: a title and radio entries
// ({label, value, font}) with the current value selected (none when the
// stored value is not among them). Choosing an entry reports it and closes;
// a tap outside closes without a change. It takes the keyboard as it opens
// (Tab goes through the entries, Escape closes it) and gives it back to the
// control that opened it as it closes.
Dialog {
    id: dialog

    // The entries, {label, value, font} each (a JS array).
    property var entries: []
    // The stored value, of the entries' value type.
    property var current: undefined

    signal chosen(var value)

    objectName: "mailSelectionDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 320
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    // The control that had the keyboard when the dialog opened.
    property Item opener: null
    onAboutToShow: dialog.opener = dialog.parent ? dialog.parent.Window.activeFocusItem : null
    onClosed: {
        if (dialog.opener && dialog.opener.visible)
            dialog.opener.forceActiveFocus(Qt.TabFocusReason)
        dialog.opener = null
    }

    ListView {
        implicitWidth: 288
        implicitHeight: Math.min(contentHeight, 420)
        anchors.fill: parent
        clip: true
        model: dialog.entries
        delegate: RadioDelegate {
            id: entry

            // An entry: {label, value, font}.
            required property var modelData
            required property int index

            objectName: "entry_" + entry.index
            width: ListView.view.width
            text: entry.modelData.label
            font.family: entry.modelData.font !== undefined ? entry.modelData.font : dialog.font.family
            checked: dialog.current === entry.modelData.value
            focusPolicy: Qt.TabFocus
            // An entry Tab reaches below the visible part scrolls into view.
            onActiveFocusChanged: {
                if (entry.activeFocus)
                    entry.ListView.view.positionViewAtIndex(entry.index, ListView.Contain)
            }
            FocusRing {
                gap: -2
                shown: entry.visualFocus
            }
            onClicked: {
                dialog.chosen(entry.modelData.value)
                dialog.close()
            }
        }
    }
}
