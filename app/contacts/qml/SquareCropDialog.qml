import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The square cropper: the picture under a square frame, dragged to pan and
// wheeled or pinched to zoom; Done hands its state to `accepted`, Cancel
// closes it. `cameraStyle` gives the capture route's darker page.
Popup {
    id: dialog

    property bool cameraStyle: false
    readonly property SquareCropState cropState: crop
    signal accepted(SquareCropState crop)

    objectName: "squareCropDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width : 400
    height: parent ? parent.height : 400
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape


    SquareCropState {
        id: crop
        frameSize: Math.max(1, Math.min(dialog.width, dialog.height - 120) * 0.8)
    }

    background: Rectangle { color: dialog.cameraStyle ? "black" : Theme.surface }

    Item {
        id: stage
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top }
        clip: true

        Image {
            objectName: "cropPicture"
            source: crop.preview
            width: crop.imageWidth * crop.scale
            height: crop.imageHeight * crop.scale
            x: (stage.width - width) / 2 + crop.offsetX
            y: (stage.height - height) / 2 + crop.offsetY
            smooth: true
        }

        // The frame: the square the crop keeps, the rest dimmed.
        Rectangle {
            id: frame
            anchors.centerIn: parent
            width: crop.frameSize
            height: crop.frameSize
            color: "transparent"
            border.color: "white"
            border.width: 2
        }
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top; bottom: frame.top }
                    color: Qt.rgba(0, 0, 0, 0.5) }
        Rectangle { anchors { left: parent.left; right: parent.right; top: frame.bottom; bottom: parent.bottom }
                    color: Qt.rgba(0, 0, 0, 0.5) }
        Rectangle { anchors { left: parent.left; right: frame.left; top: frame.top; bottom: frame.bottom }
                    color: Qt.rgba(0, 0, 0, 0.5) }
        Rectangle { anchors { left: frame.right; right: parent.right; top: frame.top; bottom: frame.bottom }
                    color: Qt.rgba(0, 0, 0, 0.5) }

        DragHandler {
            id: drag
            target: null
            property point last: Qt.point(0, 0)
            onActiveChanged: last = Qt.point(0, 0)
            onTranslationChanged: {
                crop.pan(translation.x - last.x, translation.y - last.y)
                last = Qt.point(translation.x, translation.y)
            }
        }
        PinchHandler {
            target: null
            property real last: 1
            onActiveChanged: last = 1
            onScaleChanged: {
                if (!active)
                    return
                crop.zoomBy(scale / last)
                last = scale
            }
        }
        WheelHandler {
            target: null
            onWheel: event => crop.zoomBy(event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)
        }
    }

    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        spacing: 24
        Button {
            objectName: "cropCancel"
            text: Tr.cancel
            onClicked: dialog.close()
        }
        Button {
            objectName: "cropDone"
            text: Tr.confirm
            enabled: crop.hasImage
            onClicked: {
                dialog.accepted(crop)
                dialog.close()
            }
        }
    }
}
