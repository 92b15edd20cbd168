pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Settings

// The launch-at-startup dialog: the option held when it opens is checked;
// a tap only selects; Confirm stores the selected option (and brings the
// launch-at-login entry in line). Closing it any other way changes nothing.
Dialog {
    id: dialog

    readonly property LaunchAtStartupDialogState launchState: LaunchAtStartupDialogState {}
    objectName: "selectLaunchAtStartupDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 400) : 400
    title: Tr.launchAtStartup
    Material.background: Theme.surface

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    onAboutToShow: launchState.load()

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 8
        color: Theme.onSurface
        font.bold: true
        font.pixelSize: 20
    }

    Column {
        anchors.fill: parent

        Repeater {
            model: Tr.localeName !== "" ? dialog.launchState.choices() : []

            delegate: RadioButton {
                id: choice

                // A choice: {label, value}.
                required property var modelData
                required property int index

                objectName: "launchChoice_" + choice.index
                width: dialog.availableWidth
                text: choice.modelData.label
                checked: choice.modelData.value === dialog.launchState.selected
                Material.accent: Theme.primary
                onClicked: dialog.launchState.select(choice.modelData.value)
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "launchConfirm"
            text: Tr.confirm
            flat: true
            onClicked: {
                dialog.launchState.confirm()
                dialog.close()
            }
        }
    }
}
