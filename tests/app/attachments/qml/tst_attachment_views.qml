import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Attachments
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: sheetHostComponent
        ExportSheetHost {}
    }

    Component {
        id: promptsHostComponent
        ExportPromptsHost {}
    }

    TestCase {
        name: "AttachmentViews"
        when: windowShown

        // Any warning fails the test that printed it (the test framework
        // takes the message handler over from the runner's).
        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function sheetStates(host) {
            const states = []
            for (let i = 0; i < host.sheets.count; ++i)
                states.push(host.sheets.objectAt(i).sheetState)
            return states
        }

        function sheetText(sheet) {
            return findChild(sheet.contentItem, "exportSheetText").text
        }

        // Exporting, then success: the success sheet replaces the progress
        // sheet; a new progress sheet opens above a success sheet that is
        // still shown, and its outcome replaces only it.
        function test_exportSheets() {
            const host = createTemporaryObject(sheetHostComponent, root)
            verify(ExportSheets.attached)
            attachmentsHost.showExportSheet("exporting", "", "")
            compare(sheetStates(host), ["exporting"])
            tryVerify(() => host.sheets.objectAt(0).opened)
            compare(sheetText(host.sheets.objectAt(0)), "Export in progress")
            attachmentsHost.showExportSheet("success", "/tmp/a.txt", "/tmp")
            compare(sheetStates(host), ["success"])
            const success = host.sheets.objectAt(0)
            verify(sheetText(success).indexOf("File exported successfully!<br><br><a") === 0)
            verify(sheetText(success).indexOf(">Open Folder</a>") > 0)
            findChild(success.contentItem, "exportSheetText").linkActivated("folder")
            compare(attachmentsHost.openedFolders(), ["/tmp"])
            compare(attachmentsHost.loggedEvents(), ["export_result_shown", "export_result_shown", "open_export_folder"])
            attachmentsHost.showExportSheet("exporting", "", "")
            compare(sheetStates(host), ["success", "exporting"])
            attachmentsHost.showExportSheet("failure", "", "")
            compare(sheetStates(host), ["success", "failure"])
            compare(sheetText(host.sheets.objectAt(1)), "Export failed")
            // Closing by hand takes the sheet away.
            tryVerify(() => host.sheets.objectAt(1).opened)
            host.sheets.objectAt(1).close()
            tryCompare(host.sheets, "count", 1)
            attachmentsHost.dismissExportSheet()
            compare(sheetStates(host), ["success"])
        }

        // The folder question opens the folder picker; its answer goes back
        // to the export that asked. The next question opens the same one.
        function test_folderPicker() {
            const host = createTemporaryObject(promptsHostComponent, root)
            // Made at the first question only.
            compare(findChild(host, "exportFolderDialog"), null)
            attachmentsHost.askFolder()
            tryVerify(() => findChild(host, "exportFolderDialog") !== null)
            const dialog = findChild(host, "exportFolderDialog")
            tryVerify(() => dialog.visible)
            dialog.reject()
            tryCompare(attachmentsHost, "pickedFolder", "<none>")
            attachmentsHost.askFolder()
            tryVerify(() => dialog.visible)
            dialog.selectedFolder = "file:///tmp"
            dialog.accept()
            tryCompare(attachmentsHost, "pickedFolder", "/tmp")
        }

        function test_severalFilesSayFiles() {
            const host = createTemporaryObject(sheetHostComponent, root)
            attachmentsHost.showExportSheet("success", "", "/tmp")
            verify(sheetText(host.sheets.objectAt(0)).indexOf("Files exported successfully!") === 0)
        }
    }
}
