import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Mervanta
import Mervanta.Chats

// The attachment menu: a sheet from the bottom of the window on a blurred
// backdrop with two choices. Files opens the file dialog (any type, several
// files) and stages what was picked; Contact opens the participant picker
// and shares the chosen contacts into the chat. The sheet closes either way.
Popup {
    id: menu

    required property ChatScreenState chat
    // The item drawn blurred behind the sheet.
    property Item backdrop: null

    readonly property ChatTexts l10n: ChatTexts {}
    readonly property bool dark: Theme.dark
    readonly property color tileColour: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 32 / 255)
    readonly property color labelColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 192 / 255)

    function pickFiles() {
        menu.chat.logFilePickerOpened()
        picker.open()
    }
    function pickContacts() {
        menu.close()
        menu.chat.shareContactsFromMenu()
    }

    objectName: "attachmentMenu"
    // The sheet stays open behind the file dialog. The dialog is not a
    // modal popup itself, and a modal sheet under it would take the
    // dialog's wheel events (its list would not scroll): while the dialog
    // is shown the sheet is modeless, with the same dimming behind it.
    modal: !picker.visible
    dim: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    width: parent ? parent.width : 400
    y: parent ? parent.height - height : 0
    height: Math.min(implicitHeight, (parent ? parent.height : 400) - 70)
    topPadding: 20; bottomPadding: 10; leftPadding: 16; rightPadding: 16
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 96 / 255) }
    Overlay.modeless: Rectangle { color: Qt.rgba(0, 0, 0, 96 / 255) }

    background: Item {
        BlurEffect {
            anchors.fill: parent
            deviation: 7
            visible: menu.backdrop !== null
            source: menu.backdrop
            sourceRect: Qt.rect(0, menu.y, menu.width, menu.height)
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: menu.dark ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 16 / 255)
                             : Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.85)
        }
    }

    contentItem: Item {
        implicitHeight: 100

        AbstractButton {
            objectName: "attachFiles"
            x: (parent.width - 2 * width) / 3
            width: 80; height: 100
            Accessible.name: menu.l10n.files
            onClicked: menu.pickFiles()
            contentItem: Column {
                spacing: 6
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56; height: 56; radius: 12
                    color: menu.tileColour
                    border.color: menu.tileColour
                    SvgIcon {
                        anchors.centerIn: parent
                        name: "icon_file"
                        iconHeight: 24
                        iconWidth: 24
                        color: Theme.primary
                    }
                }
                Label {
                    width: 80
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: menu.l10n.files
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: menu.labelColour
                }
            }
        }
        AbstractButton {
            objectName: "attachContact"
            x: 2 * (parent.width - 2 * width) / 3 + width
            width: 80; height: 100
            Accessible.name: menu.l10n.contact
            onClicked: menu.pickContacts()
            contentItem: Column {
                spacing: 6
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56; height: 56; radius: 12
                    color: menu.tileColour
                    border.color: menu.tileColour
                    SvgIcon {
                        anchors.centerIn: parent
                        name: "contact"
                        iconHeight: 24
                        iconWidth: 24
                        color: Theme.primary
                    }
                }
                Label {
                    width: 80
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: menu.l10n.contact
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: menu.labelColour
                }
            }
        }
    }

    FileDialog {
        id: picker
        objectName: "filePicker"
        fileMode: FileDialog.OpenFiles
        currentFolder: menu.chat.pickerFolder
        onAccepted: {
            menu.chat.stagePickedFiles(picker.selectedFiles)
            menu.close()
        }
        onRejected: menu.close()
    }
}
