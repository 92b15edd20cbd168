import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Mervanta.Mail

// The composer's two file dialogs: files to attach and a picture to insert.
// Made the first time one of them is asked for, so that a composer (the
// spare compose window's hidden one among them) does not load the dialogs'
// libraries and make two dialogs that most composers never show.
Item {
    id: pickers

    required property MailComposerState compose
    readonly property alias attachPicker: attachPicker
    readonly property alias imagePicker: imagePicker

    FileDialog {
        id: attachPicker

        objectName: "mailAttachPicker"
        fileMode: FileDialog.OpenFiles
        onAccepted: pickers.compose.attachFiles(attachPicker.selectedFiles)
    }
    FileDialog {
        id: imagePicker

        objectName: "mailImagePicker"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"]
        onAccepted: pickers.compose.insertImageFiles(imagePicker.selectedFiles)
    }
    // The file dialogs are no modal popups of their own: while one is shown
    // the window behind it is dimmed as behind every other dialog, by an
    // empty modeless popup stacked under the dialog.
    Popup {
        objectName: "mailPickerDim"
        visible: attachPicker.visible || imagePicker.visible
        z: -1
        width: 0
        height: 0
        padding: 0
        modal: false
        dim: true
        focus: false
        closePolicy: Popup.NoAutoClose
        background: null
        Overlay.modeless: Rectangle { color: Qt.rgba(0, 0, 0, 96 / 255) }
    }
}
