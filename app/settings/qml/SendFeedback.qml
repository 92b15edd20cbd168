import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The feedback page: the text goes to the default mail program as a new
// message to the support mailbox.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property FeedbackState feedbackState: feedback
    readonly property alias field: feedbackField
    objectName: "sendFeedback"
    title: Tr.sendFeedback
    showBack: true

    FeedbackState {
        id: feedback
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 12

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: Tr.sendFeedbackDescription
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
            color: Theme.onSurface
        }
        MultiLineField {
            id: feedbackField

            objectName: "feedbackField"
            Layout.fillWidth: true
            Layout.maximumHeight: font.pixelSize * 5 * 1.6 + 24
            placeholderText: Tr.typeHere
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            color: Theme.onSurface
            Accessible.name: placeholderText
        }
        Label {
            objectName: "feedbackError"
            Layout.fillWidth: true
            visible: feedback.error !== ""
            text: feedback.error
            textFormat: Text.PlainText
            color: Theme.error
            font.pixelSize: 12
        }
        Button {
            id: submit

            objectName: "feedbackSubmit"
            Layout.fillWidth: true
            implicitHeight: 40
            enabled: !feedback.busy
            highlighted: true
            Material.accent: Theme.primary
            text: Tr.submitFeedback.toUpperCase()
            onClicked: feedback.submit(feedbackField.text)

            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 16
                width: 16
                height: 16
                visible: feedback.busy
                running: visible
            }
        }
    }
}
