pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The progress of chat files being copied into a new mail: a spinner, the
// file in progress of the total, and a bar at the files done so far. It
// cannot be dismissed (no escape, no press outside); the flow that opened
// it closes it.
Dialog {
    id: dialog

    required property MailAttachingDialogState dialogState

    objectName: "mailAttachingDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 320
    closePolicy: Popup.NoAutoClose
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    Column {
        width: parent.width
        spacing: 16

        Row {
            width: parent.width
            spacing: 16

            // An indeterminate spinner: a quarter arc turning.
            Canvas {
                id: spinner

                objectName: "mailAttachingSpinner"
                readonly property real stroke: 2
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                onPaint: {
                    const context = getContext("2d")
                    context.reset()
                    context.lineWidth = spinner.stroke
                    context.strokeStyle = Theme.primary
                    context.beginPath()
                    context.arc(spinner.width / 2, spinner.height / 2, (spinner.width - spinner.stroke) / 2, 0, 1.5 * Math.PI)
                    context.stroke()
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    running: dialog.visible
                }
            }
            Label {
                objectName: "mailAttachingText"
                width: parent.width - spinner.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: Tr.mailAttachingFiles(dialog.dialogState.progress + 1, dialog.dialogState.total)
            }
        }
        ProgressBar {
            objectName: "mailAttachingBar"
            width: parent.width
            from: 0
            to: 1
            value: dialog.dialogState.fraction
        }
    }
}
