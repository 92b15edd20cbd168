import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// A video attachment played from its bytes in memory, letter-boxed on
// black, with play/pause, position and volume under it. A video that
// cannot be played (or a system without the player library) leaves the
// black area with its controls.
Rectangle {
    id: page

    required property RoutePage route
    readonly property MediaViewerState viewerState: viewer
    readonly property VideoPlayerItem player: video

    objectName: "videoViewer"
    color: "black"
    focus: true
    Keys.onPressed: event => event.accepted = viewer.handleKey(event.key)
    Keys.onReleased: event => event.accepted = viewer.handleKeyRelease(event.key)
    Component.onCompleted: {
        forceActiveFocus()
        video.openViewer(viewer)
    }

    MediaViewerFocus {
        page: page
    }

    MediaViewerState {
        id: viewer
        kind: MediaViewerState.Video
        route: page.route
    }

    VideoPlayerItem {
        id: video
        objectName: "videoPlayer"
        anchors.fill: parent
        anchors.bottomMargin: controls.height
        visible: opened
    }

    BusyIndicator {
        objectName: "videoOpening"
        anchors.centerIn: video
        running: !video.opened
        visible: running
    }

    VideoControls {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        player: video
    }

    MediaViewerButtons {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        viewer: viewer
    }
}
