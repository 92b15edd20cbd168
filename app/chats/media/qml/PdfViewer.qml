pragma ComponentBehavior: Bound

import QtQuick
import Mervanta
import Mervanta.Chats

// A PDF attachment read from its bytes: its pages one under the other, as
// wide as the page at zoom 1, zoomed with two fingers or Ctrl and the wheel;
// Print sends the unchanged document to the printer the user chooses.
Rectangle {
    id: page

    required property RoutePage route
    readonly property MediaViewerState viewerState: viewer
    readonly property PdfPageModel pages: pageModel

    objectName: "pdfViewer"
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
        kind: MediaViewerState.Pdf
        route: page.route
    }

    PdfPageModel {
        id: pageModel
        viewer: viewer
        viewWidth: list.width
        devicePixelRatio: Screen.devicePixelRatio
    }

    ListView {
        id: list

        objectName: "pdfPages"
        anchors.fill: parent
        clip: true
        spacing: 8
        model: pageModel
        contentWidth: width * pageModel.zoom
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: height
        // The document opens at the top of its first page and stays there
        // while its pages get their sizes (the view's width arriving), until
        // the first page is drawn or the user scrolls.
        // A viewer made before the stack shows it lays nothing out while
        // hidden (its first page may even be drawn then, far above the
        // view): it is put at the beginning again once it shows, and the
        // first page settles it only while shown.
        property bool settled: false
        function settleAtBeginning() {
            if (settled || !visible)
                return
            forceLayout()
            positionViewAtBeginning()
            const first = itemAtIndex(0) as Image
            if (first && first.status === Image.Ready)
                settled = true
        }
        onMovementStarted: settled = true
        onContentHeightChanged: if (!settled) positionViewAtBeginning()
        onHeightChanged: if (!settled) positionViewAtBeginning()
        onVisibleChanged: if (visible && !settled) settleAtBeginning()
        delegate: Image {
            id: pageImage
            required property int index
            required property real pageWidth
            required property real pageHeight
            required property url pageSource

            objectName: "pdfPage" + index
            width: pageWidth
            height: pageHeight
            source: pageSource
            smooth: true
            onStatusChanged: {
                if (pageImage.index === 0 && pageImage.status === Image.Ready && !list.settled && list.visible) {
                    list.positionViewAtBeginning()
                    list.settled = true
                }
            }
        }

        PinchHandler {
            property real startZoom: 1

            target: null
            onActiveChanged: if (active) startZoom = pageModel.zoom
            onActiveScaleChanged: if (active) pageModel.zoom = startZoom * activeScale
        }
        WheelHandler {
            target: null
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => pageModel.zoom = pageModel.zoom * Math.pow(1.2, event.angleDelta.y / 120)
        }
    }

    // A document that cannot be read or drawn: said so, on the black page.
    Text {
        objectName: "pdfFailed"
        anchors.centerIn: parent
        width: parent.width - 64
        visible: pageModel.failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Tr.mailAttachmentOpenFailed
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 16
    }

    MediaViewerButtons {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        viewer: viewer
        canPrint: true
    }
}
