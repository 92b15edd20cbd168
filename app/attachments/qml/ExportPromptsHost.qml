import QtQuick
import Mervanta
import Mervanta.Attachments

// Answers the engine's export questions that need no dialog of the shell:
// the folder picker. Placed once in the root view beside ExportSheetHost.
// The picker (and the dialogs module under it) loads at the first question,
// not with the root view.
Item {
    id: host

    Loader {
        id: picker
        active: false
        source: "ExportFolderPicker.qml"
    }

    Connections {
        target: ExportPrompts
        function onFolderRequested(requestId) {
            picker.active = true
            picker.item.requestId = requestId
            picker.item.open()
        }
    }
}
