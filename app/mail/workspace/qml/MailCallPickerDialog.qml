pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// Whom to call among the contacts of a mail: a row per contact (its avatar
// with the protection shield, its name, its main alias below and a phone
// icon); a tapped row closes the picker and calls from the contact's
// conversation. It scrolls when taller than the window allows; Cancel, a
// tap outside or Escape closes it.
Dialog {
    id: dialog

    readonly property alias pickerState: picker

    function showFor(reader: MailReaderState, mailId: string) {
        picker.showFor(reader, mailId)
        dialog.open()
    }

    objectName: "mailCallPicker"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 360, 360)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    title: Tr.call

    MailCallPickerState {
        id: picker
        onCloseRequested: dialog.close()
    }

    ListView {
        id: rows
        objectName: "mailCallPickerRows"
        anchors.fill: parent
        implicitWidth: 312
        implicitHeight: contentHeight
        clip: true
        model: picker
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: row
            required property int index
            required property string name
            required property string alias
            // The avatar's contact: {display, isGroup, fingerprint,
            // sendMessageAllowed}.
            required property var contact
            objectName: "mailCallPickerRow"
            width: rows.width
            height: 60
            Accessible.name: row.name + ", " + row.alias
            onClicked: picker.pick(row.index)
            contentItem: Row {
                spacing: 12
                ContactAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    contact: row.contact
                    radius: 19
                    displayShield: true
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.availableWidth - 38 - 24 - 24
                    Text {
                        objectName: "mailCallPickerName"
                        width: parent.width
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.onSurface
                        font.pixelSize: 15
                    }
                    Text {
                        objectName: "mailCallPickerAlias"
                        width: parent.width
                        text: row.alias
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: PaneStyle.secondaryText(AppThemes.current)
                        font.pixelSize: 13
                    }
                }
                WidgetIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "phone"
                    size: 22
                    color: Theme.primary
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "mailCallPickerCancel"
            text: Tr.cancel
            flat: true
            onClicked: dialog.close()
        }
    }
}
