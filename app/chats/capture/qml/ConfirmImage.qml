import QtQuick
import Mervanta
import Mervanta.Chats

// The picture just taken, before it is sent: panned and zoomed behind the
// top row of Back, HD and Send.
Rectangle {
    id: page

    required property RoutePage route
    readonly property ConfirmMediaState confirmState: confirm

    objectName: "confirmImage"
    color: "black"

    ConfirmMediaState {
        id: confirm
        kind: ConfirmMediaState.Image
        route: page.route
    }

    Flickable {
        id: flick

        property real zoom: 1

        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width * zoom
        contentHeight: height * zoom

        Image {
            objectName: "confirmPicture"
            width: flick.contentWidth
            height: flick.contentHeight
            source: confirm.fileUrl
            fillMode: Image.PreserveAspectFit
            autoTransform: true
            asynchronous: true
            smooth: true
        }

        PinchHandler {
            property real startZoom: 1

            target: null
            onActiveChanged: if (active) startZoom = flick.zoom
            onActiveScaleChanged: if (active) flick.zoom = Math.max(1, Math.min(4, startZoom * activeScale))
        }
        WheelHandler {
            target: null
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => flick.zoom = Math.max(1, Math.min(4, flick.zoom * Math.pow(1.2, event.angleDelta.y / 120)))
        }
    }

    ConfirmTopBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        confirm: confirm
    }
}
