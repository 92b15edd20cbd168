import QtQuick
import Mervanta

// Covers the whole window while it is away from the user with a PIN set:
// black at 0.85 over a blur of what lies behind.
Item {
    id: overlay

    required property Item source

    BlurEffect {
        anchors.fill: parent
        source: overlay.source
        deviation: 19
    }
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.85
    }
    // Nothing below takes input while the overlay shows.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        Accessible.ignored: true
    }
}
