import QtQuick
import QtQuick.Layouts
import Mervanta

// A settings section's title: the text in the primary colour, bold, at
// 15 pixels, followed on its line by a rule that fills the rest of the
// width; 16 pixels at each side, 24 above and 10 below.
Item {
    id: header

    property string title: ""
    objectName: "settingsHeader"
    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 34
    Accessible.role: Accessible.Heading
    Accessible.name: title

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 24
        spacing: 8

        Text {
            objectName: "settingsHeaderTitle"
            text: header.title
            textFormat: Text.PlainText
            color: Theme.primary
            font.bold: true
            font.pixelSize: 15
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.5)
        }
    }
}
