import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Contacts

// The main window's recipient picker for wide windows: the contacts
// dashboard choosing contacts, groups shown, over `selection` (the
// recipients' contacts, ticked and unticked in place), 480 px wide and 70 %
// of the window high within 320 to 620 px. `finished` says whether the user
// confirmed; Escape and Cancel do not. Its parent is the window's content
// item, which it is centred over.
Dialog {
    id: dialog

    required property ParticipantList selection
    property bool confirmed: false
    readonly property textStyle titleStyle: Theme.h4Regular
    readonly property real windowHeight: dialog.parent ? dialog.parent.height : 0

    signal finished(bool confirmed)

    objectName: "mailContactPickerDialog"
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    title: Tr.selectContact
    Material.background: Theme.surface

    onClosed: dialog.finished(dialog.confirmed)

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 8
        color: Theme.onSurface
        font.family: dialog.titleStyle ? dialog.titleStyle.renderFamily : font.family
        font.weight: dialog.titleStyle ? dialog.titleStyle.renderWeight : font.weight
        font.pixelSize: dialog.titleStyle ? dialog.titleStyle.pixelSize : 20
    }

    contentItem: ContactDashboard {
        objectName: "mailContactPickerDashboard"
        implicitWidth: 480
        implicitHeight: Math.max(320, Math.min(620, 0.7 * dialog.windowHeight))
        participants: dialog.selection
        // Contacts, with the groups shown.
        selectionType: 1
        hideGroups: false
    }

    footer: RowLayout {
        spacing: 8
        layoutDirection: Qt.LeftToRight

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "mailContactPickerCancel"
            flat: true
            text: Tr.cancel
            font.bold: true
            Material.foreground: Theme.onSurface
            Layout.bottomMargin: 16
            onClicked: {
                dialog.confirmed = false
                dialog.close()
            }
        }
        Button {
            id: confirmButton
            objectName: "mailContactPickerConfirm"
            text: Tr.confirm
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            onClicked: {
                dialog.confirmed = true
                dialog.close()
            }
            background: Rectangle {
                implicitWidth: 64
                implicitHeight: 40
                radius: 8
                color: Theme.primary
            }
            contentItem: Text {
                text: confirmButton.text
                font: confirmButton.font
                color: Theme.onPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }
    }
}
