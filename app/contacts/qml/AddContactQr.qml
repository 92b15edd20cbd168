import QtQuick
import QtQuick.Controls
import QtMultimedia
import Mervanta
import Mervanta.Contacts

// The QR scanner: the camera's picture covering the page; a valid card of
// someone else opens the confirmation, and nothing else is read while it
// is open.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    objectName: "addContactQr"
    title: Tr.qrCodeScan
    showBack: true

    AddContactQrState {
        id: scanner
        videoSink: output.videoSink
        onConfirm: card => {
            confirmation.card = card
            confirmation.open()
        }
    }

    CaptureSession {
        camera: Camera { active: true }
        videoOutput: output
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop

        // The picture where the window draws in software (VideoOutput then
        // draws none).
        SoftwareVideoPreview {
            anchors.fill: parent
            videoSink: output.videoSink
            contentRect: output.contentRect
        }
    }

    AddContactQrConfirmationDialog {
        id: confirmation
        blurSource: output
        onClosed: scanner.dialogClosed()
    }
}
