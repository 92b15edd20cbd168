import QtQuick
import QtQuick.Controls
import QtMultimedia
import Mervanta
import Mervanta.Contacts

// The camera dialog for a new profile or group picture: the preview (or
// "Loading camera" until a camera is open), the control row with its
// flash, exposure and focus options, and the switch and capture buttons.
// `captured` hands on the picture's bytes, then the dialog closes.
Popup {
    id: dialog

    readonly property ProfilePicturePickerState pickerState: picker
    readonly property color accent: Theme.accent
    signal captured(var bytes)

    objectName: "profilePicturePicker"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width : 400
    height: parent ? parent.height : 400
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: "black" }


    ProfilePicturePickerState {
        id: picker
        videoSink: preview.videoSink
        onCaptured: bytes => dialog.captured(bytes)
        onCloseRequested: dialog.close()
    }

    onOpened: picker.start()

    VideoOutput {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        visible: picker.initialized
        fillMode: VideoOutput.PreserveAspectFit

        // The picture where the window draws in software (VideoOutput then
        // draws none).
        SoftwareVideoPreview {
            anchors.fill: parent
            videoSink: preview.videoSink
            contentRect: preview.contentRect
        }

        // Each handler follows one finger: the count of fingers down.
        PointHandler { onActiveChanged: active ? picker.pointerDown() : picker.pointerUp() }
        PointHandler { onActiveChanged: active ? picker.pointerDown() : picker.pointerUp() }
        PointHandler { onActiveChanged: active ? picker.pointerDown() : picker.pointerUp() }
        PointHandler { onActiveChanged: active ? picker.pointerDown() : picker.pointerUp() }
        PinchHandler {
            target: null
            minimumPointCount: 2
            maximumPointCount: 2
            onActiveChanged: if (active) picker.scaleStart()
            onScaleChanged: if (active) picker.scaleUpdate(scale)
        }
        TapHandler {
            onPressedChanged: if (pressed) picker.tapAt(point.position.x, point.position.y, preview.width, preview.height)
        }
    }

    Label {
        objectName: "loadingCamera"
        anchors.centerIn: parent
        visible: !picker.initialized
        text: Tr.loadingCamera
        color: "white"
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 8 }
        spacing: 4

        TapHandler { onTapped: picker.closeRows() }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            RoundButton {
                objectName: "cameraBack"
                Accessible.name: Tr.back
                ToolTip.text: Tr.back
                ToolTip.visible: hovered
                onClicked: dialog.close()
                contentItem: WidgetIcon { name: "arrow_back"; color: "black" }
            }
            CameraControlButton {
                objectName: "flashButton"
                label: Tr.cameraFlash
                iconName: "visibility_off"
                enabled: picker.hasController
                onClicked: picker.toggleRow("flash")
            }
            CameraControlButton {
                objectName: "exposureButton"
                label: Tr.exposureMode
                iconName: "info"
                enabled: picker.hasController
                onClicked: picker.toggleRow("exposure")
            }
            CameraControlButton {
                objectName: "focusButton"
                label: Tr.focusMode
                iconName: "search"
                enabled: picker.hasController
                onClicked: picker.toggleRow("focus")
            }
            CameraControlButton {
                objectName: "audioButton"
                label: Tr.audio
                iconName: picker.audioEnabled ? "mic" : "volume_off"
                enabled: picker.hasController
                onClicked: picker.toggleAudio()
            }
            CameraControlButton {
                objectName: "orientationButton"
                label: Tr.captureOrientation
                iconName: picker.orientationLocked ? "keyboard_capslock" : "open_with"
                enabled: picker.hasController
                onClicked: picker.toggleOrientation()
            }
        }

        Row {
            objectName: "flashRow"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: picker.openRow === "flash"
            spacing: 8
            Button {
                objectName: "flashOff"
                text: Tr.flashOff
                palette.buttonText: picker.flashMode === 0 ? dialog.accent : "white"
                onClicked: picker.setFlash(0)
            }
            Button {
                objectName: "flashAuto"
                text: Tr.auto_
                palette.buttonText: picker.flashMode === 1 ? dialog.accent : "white"
                onClicked: picker.setFlash(1)
            }
            Button {
                text: Tr.always
                palette.buttonText: picker.flashMode === 2 ? dialog.accent : "white"
                onClicked: picker.setFlash(2)
            }
            Button {
                objectName: "flashTorch"
                text: Tr.flashTorch
                palette.buttonText: picker.flashMode === 3 ? dialog.accent : "white"
                onClicked: picker.setFlash(3)
            }
        }

        Column {
            objectName: "exposureRow"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: picker.openRow === "exposure"
            spacing: 4
            Label { text: Tr.exposureMode; color: "white" }
            Row {
                spacing: 8
                Button {
                    text: Tr.auto_
                    font.bold: picker.exposureMode === 0
                    onClicked: picker.setExposure(0)
                    onPressAndHold: picker.resetExposurePoint()
                }
                Button {
                    text: Tr.locked
                    font.bold: picker.exposureMode === 1
                    onClicked: picker.setExposure(1)
                }
                Button {
                    text: Tr.reset
                    onClicked: picker.setOffset(0)
                }
            }
            Label { text: Tr.exposureOffset; color: "white" }
            Row {
                spacing: 8
                Label { text: picker.minExposureOffset.toString(); color: "white" }
                Slider {
                    objectName: "exposureSlider"
                    from: picker.minExposureOffset
                    to: picker.maxExposureOffset
                    value: picker.exposureOffset
                    enabled: picker.exposureSliderEnabled
                    onMoved: picker.setOffset(value)
                }
                Label { text: picker.maxExposureOffset.toString(); color: "white" }
            }
        }

        Column {
            objectName: "focusRow"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: picker.openRow === "focus"
            spacing: 4
            Label { text: Tr.focusMode; color: "white" }
            Row {
                spacing: 8
                Button {
                    text: Tr.auto_
                    font.bold: picker.focusMode === 0
                    onClicked: picker.setFocus(0)
                    onPressAndHold: picker.resetFocusPoint()
                }
                Button {
                    text: Tr.locked
                    font.bold: picker.focusMode === 1
                    onClicked: picker.setFocus(1)
                }
            }
        }
    }

    Item {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        height: 70

        RoundButton {
            objectName: "switchCamera"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            enabled: picker.canSwitch
            Accessible.name: Tr.switchCamera
            ToolTip.text: Tr.switchCamera
            ToolTip.visible: hovered
            onClicked: picker.switchCamera()
            contentItem: WidgetIcon { name: "find_replace"; color: parent.enabled ? "black" : "grey" }
        }

        Rectangle {
            objectName: "captureButton"
            anchors.centerIn: parent
            width: 70
            height: 70
            radius: 35
            color: "transparent"
            border.color: Qt.rgba(1, 1, 1, 0.8)
            border.width: 4
            Accessible.role: Accessible.Button
            Accessible.name: Tr.takePicture
            Accessible.onPressAction: picker.capture()
            Rectangle {
                anchors.centerIn: parent
                width: 50
                height: 50
                radius: 25
                color: "white"
            }
            TapHandler { onTapped: picker.capture() }
        }
    }
}
