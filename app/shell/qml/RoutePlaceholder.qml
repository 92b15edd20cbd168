import QtQuick
import QtQuick.Controls
import Mervanta

// The page of a route whose screen comes with a later part of the system:
// it shows the route's name and location.
Page {
    id: page

    required property RoutePage route

    background: Rectangle { color: page.palette.window }

    Column {
        anchors.centerIn: parent
        spacing: 8

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.route.name
            textFormat: Text.PlainText
            font.pixelSize: 20
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.route.location
            textFormat: Text.PlainText
            opacity: 0.6
        }
    }
}
