import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta.Host

ApplicationWindow {
    id: window
    required property StartupStatus status

    width: 1280
    height: 800
    visible: true
    title: "Mervanta"
    Material.theme: Material.Light

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Mervanta"
            font.pixelSize: 32
            font.bold: true
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: window.status.state === StartupStatus.Starting
            visible: running
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: window.status.state === StartupStatus.Starting ? "Starting the core library…"
                : window.status.state === StartupStatus.Ready ? "Core library ready"
                : "The core library could not start"
            font.pixelSize: 18
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 900
            text: window.status.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            opacity: 0.7
        }
    }
}
