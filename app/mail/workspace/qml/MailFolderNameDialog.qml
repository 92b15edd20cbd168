pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// Names a new folder or renames a named one: the field starts with the
// present name wholly selected, takes at most 64 characters, says when the
// name is taken, and the confirm button (and Enter) closes with the trimmed
// name only while it is valid.
Dialog {
    id: dialog

    // The folder being renamed; empty for a new folder.
    property string currentName: ""
    readonly property alias check: check

    // The dialog closed with a name.
    signal named(string name)

    // `taken`: the trimmed, lower-cased names the folder may not take.
    function openFor(taken, current) {
        check.takenNames = taken
        dialog.currentName = current
        field.text = current
        dialog.open()
        field.selectAll()
        field.forceActiveFocus()
    }
    function confirm() {
        if (!check.valid)
            return
        const name = check.result
        dialog.close()
        dialog.named(name)
    }

    objectName: "folderNameDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    title: dialog.currentName === "" ? Tr.mailNewFolder : Tr.mailRenameFolder

    MailFolderNameDialogState {
        id: check
        currentName: dialog.currentName
        text: field.text
    }

    Column {
        spacing: 4
        Row {
            spacing: 8
            MailIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "folder"
            }
            TextField {
                id: field
                objectName: "folderNameField"
                width: 360
                maximumLength: check.maxLength
                placeholderText: Tr.mailFolderName
                Accessible.name: Tr.mailFolderName
                EnterKey.type: Qt.EnterKeyDone
                onAccepted: dialog.confirm()
            }
        }
        Text {
            objectName: "folderNameError"
            visible: check.taken
            x: 28
            text: Tr.mailFolderExists
            textFormat: Text.PlainText
            color: Theme.error
            font.pixelSize: 12
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "folderNameCancel"
            text: Tr.cancel
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "folderNameConfirm"
            text: dialog.currentName === "" ? Tr.mailCreateFolder : Tr.mailRename
            enabled: check.valid
            flat: true
            onClicked: dialog.confirm()
        }
    }
}
