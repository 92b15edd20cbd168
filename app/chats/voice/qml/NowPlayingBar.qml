import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// The playing audio, shown while a playback is active: play or pause, the
// seek bar, "position / length" and a close button that stops it.
Item {
    id: bar

    property real leftPadding: 12
    property real rightPadding: 12
    property real topPadding: 8
    property real bottomPadding: 0
    // Where the host has no room for it (the shell while a chat shows its own).
    property bool allowed: true

    readonly property bool dark: Theme.dark
    readonly property color textColour: Theme.onSurface
    readonly property NowPlayingState playback: nowPlaying
    objectName: "nowPlayingBar"
    visible: allowed && nowPlaying.shown
    implicitWidth: visible ? card.implicitWidth + leftPadding + rightPadding : 0
    implicitHeight: visible ? card.implicitHeight + topPadding + bottomPadding : 0

    NowPlayingState { id: nowPlaying }

    Rectangle {
        id: card
        x: bar.leftPadding
        y: bar.topPadding
        width: bar.width - bar.leftPadding - bar.rightPadding
        implicitWidth: line.implicitWidth + 8
        implicitHeight: line.implicitHeight + 4
        height: implicitHeight
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(bar.textColour.r, bar.textColour.g, bar.textColour.b, 64 / 255)

        Row {
            id: line
            x: 4; y: 2
            width: parent.width - 8
            RoundButton {
                objectName: "nowPlayingToggle"
                flat: true
                implicitWidth: 36; implicitHeight: 36
                icon.source: nowPlaying.playing ? "qrc:/chats/voice/icons/pause.svg" : "qrc:/chats/voice/icons/play_arrow.svg"
                icon.width: 20; icon.height: 20
                icon.color: bar.textColour
                Accessible.name: nowPlaying.text
                onClicked: nowPlaying.toggle()
            }
            AudioSeekBar {
                objectName: "nowPlayingSeekBar"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(24, line.width - 72 - timeLabel.implicitWidth)
                height: 24
                position: nowPlaying.positionMs
                total: nowPlaying.totalMs
                seekEnabled: true
                activeColor: bar.textColour
                inactiveColor: Qt.rgba(bar.textColour.r, bar.textColour.g, bar.textColour.b, 64 / 255)
                onSeekRequested: (ms) => nowPlaying.seek(ms)
            }
            Label {
                id: timeLabel
                objectName: "nowPlayingText"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8; rightPadding: 8
                text: nowPlaying.text
                textFormat: Text.PlainText
                font.family: Theme.h6Regular.renderFamily
                font.pixelSize: Theme.h6Regular.pixelSize
                color: Qt.rgba(bar.textColour.r, bar.textColour.g, bar.textColour.b, 192 / 255)
            }
            RoundButton {
                objectName: "nowPlayingClose"
                flat: true
                implicitWidth: 36; implicitHeight: 36
                icon.source: "qrc:/widgets/icons/close.svg"
                icon.width: 20; icon.height: 20
                icon.color: bar.textColour
                Accessible.name: Tr.cancel
                onClicked: nowPlaying.stop()
            }
        }
    }
}
