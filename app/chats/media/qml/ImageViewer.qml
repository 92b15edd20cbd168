import QtQuick
import Mervanta
import Mervanta.Chats

// A picture attachment, decoded from its bytes, on black: fitted whole, then
// zoomed with two fingers or the wheel and panned within the picture.
Rectangle {
    id: page

    required property RoutePage route
    readonly property MediaViewerState viewerState: viewer

    objectName: "imageViewer"
    color: "black"
    focus: true
    Keys.onPressed: event => event.accepted = viewer.handleKey(event.key)
    Keys.onReleased: event => event.accepted = viewer.handleKeyRelease(event.key)
    Component.onCompleted: {
        forceActiveFocus()
    }

    MediaViewerFocus {
        page: page
    }

    MediaViewerState {
        id: viewer
        kind: MediaViewerState.Image
        route: page.route
    }

    Flickable {
        id: flick

        property real zoom: 1
        readonly property real fit: viewer.pictureWidth > 0 && viewer.pictureHeight > 0
                                    ? Math.min(width / viewer.pictureWidth, height / viewer.pictureHeight) : 1

        // Zooms to `next` keeping the content point (cx, cy) where it is in
        // the view (the handlers live on the content item).
        function zoomAt(next, cx, cy) {
            const clamped = viewer.clampZoom(next)
            const factor = clamped / zoom
            const x = cx - contentX
            const y = cy - contentY
            zoom = clamped
            contentX = Math.max(0, Math.min(contentWidth - width, cx * factor - x))
            contentY = Math.max(0, Math.min(contentHeight - height, cy * factor - y))
        }

        objectName: "pictureFlickable"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Math.max(width, viewer.pictureWidth * fit * zoom)
        contentHeight: Math.max(height, viewer.pictureHeight * fit * zoom)

        Image {
            id: picture
            objectName: "picture"
            x: (flick.contentWidth - width) / 2
            y: (flick.contentHeight - height) / 2
            width: viewer.pictureWidth * flick.fit * flick.zoom
            height: viewer.pictureHeight * flick.fit * flick.zoom
            source: viewer.pictureSource
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            asynchronous: false
        }

        PinchHandler {
            id: pinch

            property real startZoom: 1

            target: null
            onActiveChanged: if (active) startZoom = flick.zoom
            onActiveScaleChanged: {
                if (active)
                    flick.zoomAt(startZoom * activeScale, centroid.position.x, centroid.position.y)
            }
        }

        WheelHandler {
            target: null
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => flick.zoomAt(flick.zoom * Math.pow(1.2, event.angleDelta.y / 120),
                                           point.position.x, point.position.y)
        }
    }

    MediaViewerButtons {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        viewer: viewer
    }
}
