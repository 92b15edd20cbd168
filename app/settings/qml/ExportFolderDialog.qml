import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The export folder dialog: a path field checked at every change (the
// error text shows once a check refused a non-blank text), a browse button
// with the platform's folder picker, Cancel, and Save, which creates the
// folder and hands the path back through `chosen`.
Dialog {
    id: dialog

    property string currentFolder: ""
    readonly property ExportFolderDialogState folderState: folder
    readonly property alias field: field
    signal chosen(string path)

    function openWith(path) {
        currentFolder = path
        field.text = path
        open()
        field.selectAll()
        field.forceActiveFocus()
        folder.check()
    }

    objectName: "exportFolderDialog"
    contentWidth: 420
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: Tr.attachmentExportPath
    Material.background: Theme.surface

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    ExportFolderDialogState {
        id: folder

        text: field.text
        onSaved: (path) => {
            dialog.chosen(path)
            dialog.close()
        }
    }

    FolderDialog {
        id: picker

        onAccepted: {
            field.text = folder.pickedPath(selectedFolder)
            field.cursorPosition = field.text.length
        }
    }

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 8
        color: Theme.onSurface
        font.bold: true
        font.pixelSize: 20
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            SvgIcon {
                name: "export"
                iconWidth: 24
                iconHeight: 24
                color: Theme.onSurface
            }
            TextField {
                id: field

                objectName: "exportFolderField"
                Layout.fillWidth: true
                placeholderText: Tr.attachmentExportPathFolder
                Accessible.name: Tr.attachmentExportPathFolder
                selectByMouse: true
                onAccepted: folder.save()
            }
            ToolButton {
                objectName: "exportFolderBrowse"
                icon.source: "qrc:/widgets/icons/open_with.svg"
                Accessible.name: Tr.attachmentExportPathBrowse
                ToolTip.text: Tr.attachmentExportPathBrowse
                ToolTip.visible: hovered
                onClicked: {
                    // Opens where the field points, as it reads now.
                    picker.currentFolder = folder.browseStartUrl()
                    picker.open()
                }
            }
        }
        Label {
            objectName: "exportFolderError"
            Layout.fillWidth: true
            visible: folder.showError
            text: Tr.attachmentExportPathInvalid
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "exportFolderCancel"
            text: Tr.cancel
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "exportFolderSave"
            text: Tr.attachmentExportPathSave
            flat: true
            enabled: folder.canSave
            onClicked: folder.save()
        }
    }
}
