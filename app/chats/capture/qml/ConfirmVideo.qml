import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// The video just recorded, loaded and paused, before it is sent; the button
// at the bottom plays and pauses it.
Rectangle {
    id: page

    required property RoutePage route
    readonly property ConfirmMediaState confirmState: confirm
    readonly property VideoPlayerItem player: video

    objectName: "confirmVideo"
    color: "black"
    Component.onCompleted: video.openFile(confirm.filePath, false)

    ConfirmMediaState {
        id: confirm
        kind: ConfirmMediaState.Video
        route: page.route
    }

    ChatTexts {
        id: texts
    }

    VideoPlayerItem {
        id: video
        objectName: "confirmVideoPlayer"
        anchors.fill: parent
    }

    ToolButton {
        objectName: "confirmPlayPause"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        focusPolicy: Qt.NoFocus
        Accessible.name: video.playing ? texts.pause : texts.play
        ToolTip.text: Accessible.name
        ToolTip.visible: hovered
        ToolTip.delay: 500
        contentItem: ChatIcon {
            name: video.playing ? "pause" : "play_arrow"
            size: 40
            color: "white"
        }
        onClicked: video.togglePlaying()
    }

    ConfirmTopBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        confirm: confirm
    }
}
