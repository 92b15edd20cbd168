import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// The record control of the input bar: the microphone starts a recording,
// which turns it into a send button beside a cancel button; send asks to
// go still (the recorder sends or discards), cancel discards.
Item {
    id: control

    required property VoiceNoteRecorder recorder
    property bool showCancel: false
    property bool isRecording: false
    readonly property bool dark: Theme.dark
    objectName: "recordControl"
    implicitWidth: showCancel ? 8 + 32 + 8 + 32 + 8 : 40
    implicitHeight: 40

    // A recording that ends by itself (discarded, failed) closes the pair.
    Connections {
        target: control.recorder
        function onStateChanged() {
            if (!control.recorder.recording) {
                control.showCancel = false
                control.isRecording = false
            }
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 8
        RoundButton {
            id: cancelButton
            objectName: "recordCancelButton"
            visible: control.showCancel
            implicitWidth: 32; implicitHeight: 32
            icon.source: "qrc:/widgets/icons/close.svg"
            icon.width: 20; icon.height: 20
            icon.color: Theme.onPrimary
            background: Rectangle { radius: 16; color: Theme.primary }
            Accessible.name: Tr.cancel
            onClicked: {
                control.showCancel = false
                control.isRecording = false
                control.recorder.request(VoiceNoteRecorder.Cancelled)
            }
            FocusRing { cornerRadius: 16; shown: cancelButton.visualFocus }
        }
        RoundButton {
            id: recordButton
            objectName: "recordButton"
            implicitWidth: control.showCancel ? 32 : 40
            implicitHeight: implicitWidth
            icon.source: control.isRecording ? "qrc:/chats/icons/send.svg" : "qrc:/widgets/icons/mic.svg"
            icon.width: 20; icon.height: 20
            icon.color: Theme.onPrimary
            background: Rectangle { radius: width / 2; color: Theme.primary }
            Accessible.name: control.isRecording ? Tr.send : Tr.permissionRequestMicTitle
            onClicked: {
                control.showCancel = !control.showCancel
                control.isRecording = control.showCancel
                control.recorder.request(control.showCancel ? VoiceNoteRecorder.Recording : VoiceNoteRecorder.Still)
            }
            FocusRing { cornerRadius: recordButton.width / 2; shown: recordButton.visualFocus }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
