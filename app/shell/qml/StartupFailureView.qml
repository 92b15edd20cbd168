import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta

// What the user sees when start-up stopped: the failure and the folder that
// holds the log.
Rectangle {
    id: view

    required property string error
    required property string logFolder

    anchors.fill: parent
    color: "white"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 900)
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: Tr.errorMessage(view.error)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "black"
            font.pixelSize: 18
        }
        Label {
            Layout.fillWidth: true
            text: view.logFolder
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
            color: "#555555"
        }
    }
}
