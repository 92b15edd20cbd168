import QtQuick

// One expanding circle of the ringing pulse, starting `delay` ms late.
Rectangle {
    id: ring

    property int delay: 0
    property color ringColor: "white"
    property bool running: false

    width: 84
    height: 84
    radius: width / 2
    color: "transparent"
    border.color: ringColor
    border.width: 2
    opacity: 0

    SequentialAnimation {
        running: ring.running
        loops: Animation.Infinite
        PauseAnimation { duration: ring.delay }
        ParallelAnimation {
            NumberAnimation { target: ring; property: "scale"; from: 1; to: 1.45; duration: 1200 }
            NumberAnimation { target: ring; property: "opacity"; from: 0.8; to: 0; duration: 1200 }
        }
    }
}
