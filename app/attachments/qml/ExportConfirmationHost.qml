import QtQuick
import Mervanta
import Mervanta.Attachments

// Answers the engine's export confirmations (ExportPrompts) with a
// ConfirmationDialog and its don't-show-again box: ticking the box stores
// that the confirmation is no longer required; only a confirmed dialog lets
// the export go on. Placed once in the root view.
Item {
    id: host

    property int requestId: 0

    ConfirmationDialog {
        id: dialog
        objectName: "exportConfirmation"
        dontShowAgainChecked: false
        callback: (required) => ExportPrompts.setDontShowAgain(host.requestId, !required)
        onAnswered: (result) => ExportPrompts.answerConfirmation(host.requestId, result === true)
    }

    Connections {
        target: ExportPrompts
        function onConfirmationRequested(requestId, title, message, confirmLabel, cancelLabel, dontShowAgainLabel) {
            host.requestId = requestId
            dialog.title = title
            dialog.message = message
            dialog.confirmLabel = confirmLabel
            dialog.cancelLabel = cancelLabel
            dialog.dontShowAgain = dontShowAgainLabel
            dialog.dontShowAgainChecked = false
            dialog.ask()
        }
    }
}
