import QtQuick
import QtQuick.Dialogs
import Mervanta
import Mervanta.Attachments

// Answers the engine's export questions that need no dialog of the shell:
// the folder picker. Placed once in the root view beside ExportSheetHost.
Item {
    id: host

    FolderDialog {
        id: folderDialog
        objectName: "exportFolderDialog"

        property int requestId: 0

        onAccepted: ExportPrompts.answerFolder(requestId, selectedFolder)
        onRejected: ExportPrompts.answerFolder(requestId, "")
    }

    Connections {
        target: ExportPrompts
        function onFolderRequested(requestId) {
            folderDialog.requestId = requestId
            folderDialog.open()
        }
    }
}
