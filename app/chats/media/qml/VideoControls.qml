import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta.Chats

// The player's controls: play/pause, the position with a seek slider and
// the times, and the volume, named (tooltip and accessible name) by the
// catalogue's player texts.
Rectangle {
    id: bar

    required property VideoPlayerItem player

    ChatTexts {
        id: texts
    }

    function timeText(seconds) {
        const whole = Math.max(0, Math.floor(seconds))
        const minutes = Math.floor(whole / 60)
        const rest = whole % 60
        return minutes + ":" + (rest < 10 ? "0" : "") + rest
    }

    implicitHeight: 56
    color: "black"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        ToolButton {
            objectName: "videoPlayPause"
            Accessible.name: bar.player.playing ? texts.pause : texts.play
            ToolTip.text: Accessible.name
            ToolTip.visible: hovered
            ToolTip.delay: 500
            focusPolicy: Qt.NoFocus
            contentItem: ChatIcon {
                name: bar.player.playing ? "pause" : "play_arrow"
                color: "white"
                size: 28
            }
            onClicked: bar.player.togglePlaying()
        }
        Label {
            objectName: "videoPosition"
            color: "white"
            text: bar.timeText(bar.player.position)
        }
        Slider {
            objectName: "videoSeek"
            Layout.fillWidth: true
            focusPolicy: Qt.NoFocus
            from: 0
            to: Math.max(bar.player.duration, 0.001)
            value: pressed ? value : bar.player.position
            Accessible.name: texts.playbackPosition
            ToolTip.text: Accessible.name
            ToolTip.visible: hovered
            ToolTip.delay: 500
            onMoved: bar.player.seek(value)
        }
        Label {
            color: "white"
            text: bar.timeText(bar.player.duration)
        }
        ChatIcon {
            name: "volume_up"
            color: "white"
        }
        Slider {
            objectName: "videoVolume"
            Layout.preferredWidth: 100
            focusPolicy: Qt.NoFocus
            from: 0
            to: 100
            value: bar.player.volume
            Accessible.name: texts.volume
            ToolTip.text: Accessible.name
            ToolTip.visible: hovered
            ToolTip.delay: 500
            onMoved: bar.player.volume = value
        }
    }
}
