pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// A titled list of radio choices over the window blurred (sigma 3) under a
// black barrier at 54 % opacity; a tap outside closes it without a change. `choices` is a list of
// {"value", "label"}; the one whose value equals `selectedValue` is
// checked; a tap on a choice emits `chosen` and closes the dialog.
Dialog {
    id: dialog

    // The choices, {value, label} each (a JS array).
    property var choices: []
    // The current value, of the choices' value type.
    property var selectedValue: undefined
    // Whether the list takes the full width and scrolls (long lists).
    property bool fullWidth: false
    signal chosen(var value)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? (fullWidth ? parent.width - 32 : Math.min(parent.width - 48, 400)) : 400
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
    Material.background: Theme.surface

    Overlay.modal: DialogBackdrop {}

    // The control that had the keyboard when the dialog opened (the row
    // that opens it) has it back when the dialog closes.
    property Item opener: null
    onAboutToShow: dialog.opener = dialog.parent ? dialog.parent.Window.activeFocusItem : null
    // Opened, the chosen entry (else the first) has the keyboard; its ring
    // shows when the dialog was opened from the keyboard: from a control
    // showing its focus, or from an item that only Tab gives the focus to.
    onOpened: {
        const chosen = dialog.choices.findIndex((choice) => choice.value === dialog.selectedValue)
        const index = Math.max(0, chosen)
        choiceList.positionViewAtIndex(index, ListView.Contain)
        const item = choiceList.itemAtIndex(index)
        const opener = dialog.opener
        const byKeyboard = opener !== null && (opener.visualFocus === true
                                               || (opener.visualFocus === undefined && opener.activeFocusOnTab))
        if (item)
            item.forceActiveFocus(byKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }
    onClosed: {
        if (dialog.opener && dialog.opener.visible)
            dialog.opener.forceActiveFocus(Qt.TabFocusReason)
        dialog.opener = null
    }

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 8
        color: Theme.onSurface
        font.bold: true
        font.pixelSize: 20
    }

    ListView {
        id: choiceList

        objectName: "choiceList"
        anchors.fill: parent
        clip: true
        implicitHeight: contentHeight
        model: dialog.choices
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: RadioButton {
            id: choice

            // A choice: {value, label}.
            required property var modelData
            required property int index

            objectName: "choice_" + choice.index
            width: ListView.view.width
            text: choice.modelData.label
            checked: choice.modelData.value === dialog.selectedValue
            Material.accent: Theme.primary
            // A choice Tab reaches below the list's visible part scrolls
            // into view, and shows its focus.
            onActiveFocusChanged: {
                if (choice.activeFocus)
                    choice.ListView.view.positionViewAtIndex(choice.index, ListView.Contain)
            }
            FocusRing {
                gap: -2
                shown: choice.visualFocus
            }
            onClicked: {
                dialog.chosen(choice.modelData.value)
                dialog.close()
            }
        }
    }
}
