import QtQuick.Dialogs
import Mervanta.Attachments

// The export folder picker: its answer goes back to the export that asked
// (`requestId`), an empty folder when cancelled.
FolderDialog {
    property int requestId: 0

    objectName: "exportFolderDialog"

    onAccepted: ExportPrompts.answerFolder(requestId, selectedFolder)
    onRejected: ExportPrompts.answerFolder(requestId, "")
}
