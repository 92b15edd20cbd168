pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtMultimedia
import Mervanta
import Mervanta.Chats

// The chat's camera page: the live preview (or "Loading camera"), the top
// bar with Back, flash, exposure, focus, sound and orientation lock and
// their rows, and the capture area with the camera switch, the shutter, the
// recording timer and the photo/video selector.
Rectangle {
    id: page

    required property RoutePage route
    readonly property CameraPageState cameraState: camera
    readonly property color accent: Theme.accent
    readonly property color muted: "#81807F"

    objectName: "cameraWidget"
    color: "black"

    CameraPageState {
        id: camera
        route: page.route
    }

    ChatTexts {
        id: texts
    }

    VideoOutput {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        visible: camera.ready
        fillMode: VideoOutput.PreserveAspectFit
        Component.onCompleted: camera.setPreview(preview.videoSink)

        // The picture where the window draws in software (VideoOutput then
        // draws none).
        SoftwareVideoPreview {
            anchors.fill: parent
            videoSink: preview.videoSink
            contentRect: preview.contentRect
        }

        Item {
            id: overlay
            objectName: "cameraOverlay"
            x: preview.contentRect.x
            y: preview.contentRect.y
            width: preview.contentRect.width
            height: preview.contentRect.height

            // Each handler follows one finger: the count of fingers down.
            PointHandler { onActiveChanged: active ? camera.pointerDown() : camera.pointerUp() }
            PointHandler { onActiveChanged: active ? camera.pointerDown() : camera.pointerUp() }
            PointHandler { onActiveChanged: active ? camera.pointerDown() : camera.pointerUp() }
            PointHandler { onActiveChanged: active ? camera.pointerDown() : camera.pointerUp() }
            PinchHandler {
                target: null
                onActiveChanged: if (active) camera.scaleStart()
                onActiveScaleChanged: if (active) camera.scaleUpdate(activeScale)
            }
            TapHandler {
                onPressedChanged: {
                    if (pressed)
                        camera.viewFinderTap(point.position.x, point.position.y, overlay.width, overlay.height)
                }
            }
        }
    }

    Label {
        objectName: "loadingCamera"
        anchors.centerIn: parent
        visible: !camera.ready
        text: texts.loadingCamera
        color: "white"
        font.pixelSize: 24
        font.weight: Font.Black
    }

    Column {
        id: topArea
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 8 }
        spacing: 4

        TapHandler {
            onTapped: {
                const open = camera.openRow === CameraPageState.FlashRow ? flashRow
                           : camera.openRow === CameraPageState.ExposureRow ? exposureRow
                           : camera.openRow === CameraPageState.FocusRow ? focusRow : null
                if (open && open.progress === 1)
                    camera.closeOpenRows()
            }
        }

        Row {
            id: topBar
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24

            MediaViewerButton {
                objectName: "cameraBack"
                label: texts.back
                iconName: "arrow_back"
                onClicked: camera.closePage()
            }
            CameraBarButton {
                objectName: "cameraFlash"
                label: texts.cameraFlash
                iconName: "flash_on"
                enabled: camera.hasController
                onClicked: camera.toggleRow(CameraPageState.FlashRow, flashRow.progress === 1)
            }
            CameraBarButton {
                objectName: "cameraExposure"
                label: texts.exposureMode
                iconName: "exposure"
                enabled: camera.hasController
                onClicked: camera.toggleRow(CameraPageState.ExposureRow, exposureRow.progress === 1)
            }
            CameraBarButton {
                objectName: "cameraFocus"
                label: texts.focusMode
                iconName: "filter_center_focus"
                enabled: camera.hasController
                onClicked: camera.toggleRow(CameraPageState.FocusRow, focusRow.progress === 1)
            }
            CameraBarButton {
                objectName: "cameraSound"
                label: texts.audio
                iconName: camera.soundOn ? "volume_up" : "volume_off"
                enabled: camera.hasController
                onClicked: camera.toggleSound()
            }
            CameraBarButton {
                objectName: "cameraOrientation"
                label: texts.captureOrientation
                iconName: camera.orientationLocked ? "screen_lock_rotation" : "screen_rotation"
                enabled: camera.hasController
                onClicked: camera.toggleOrientationLock()
            }
        }

        CameraSettingsRow {
            id: flashRow
            objectName: "flashRow"
            anchors.horizontalCenter: parent.horizontalCenter
            open: camera.openRow === CameraPageState.FlashRow

            Row {
                spacing: 8
                Repeater {
                    model: [
                        { icon: "flash_off", label: texts.flashOff },
                        { icon: "flash_auto", label: texts.autoMode },
                        { icon: "flash_on", label: texts.always },
                        { icon: "highlight", label: texts.flashTorch },
                    ]
                    delegate: ToolButton {
                        id: flashButton
                        required property int index
                        // A flash mode: {icon, label}.
                        required property var modelData
                        objectName: "flashMode" + index
                        enabled: camera.hasController
                        focusPolicy: Qt.NoFocus
                        Accessible.name: modelData.label
                        contentItem: ChatIcon {
                            name: flashButton.modelData.icon
                            color: camera.flashMode === flashButton.index ? page.accent : Qt.rgba(1, 1, 1, 0.7)
                        }
                        onClicked: camera.setFlashMode(flashButton.index)
                    }
                }
            }
        }

        CameraSettingsRow {
            id: exposureRow
            objectName: "exposureRow"
            anchors.horizontalCenter: parent.horizontalCenter
            open: camera.openRow === CameraPageState.ExposureRow

            Rectangle {
                width: exposureColumn.implicitWidth + 24
                height: exposureColumn.implicitHeight + 16
                radius: 8
                color: Qt.rgba(0.5, 0.5, 0.5, 0.6)

                Column {
                    id: exposureColumn
                    anchors.centerIn: parent
                    spacing: 4
                    Label { text: texts.exposureMode; color: "white" }
                    Row {
                        spacing: 8
                        CameraModeButton {
                            text: texts.autoMode
                            chosen: camera.exposureMode === 0
                            enabled: camera.hasController
                            onClicked: camera.setExposureMode(0)
                            onPressAndHold: camera.resetExposurePoint()
                        }
                        CameraModeButton {
                            text: texts.locked
                            chosen: camera.exposureMode === 1
                            enabled: camera.hasController
                            onClicked: camera.setExposureMode(1)
                        }
                        CameraModeButton {
                            text: texts.reset
                            enabled: camera.hasController
                            onClicked: camera.resetExposureOffset()
                        }
                    }
                    Label { text: texts.exposureOffset; color: "white" }
                    Row {
                        spacing: 8
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: camera.offsetText(camera.minExposureOffset)
                            color: "white"
                        }
                        Slider {
                            objectName: "exposureSlider"
                            from: camera.minExposureOffset
                            to: camera.maxExposureOffset
                            value: camera.exposureOffset
                            enabled: camera.minExposureOffset !== camera.maxExposureOffset
                            focusPolicy: Qt.NoFocus
                            Accessible.name: texts.exposureOffset
                            Material.accent: page.accent
                            onMoved: camera.setExposureOffset(value)
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: camera.offsetText(camera.maxExposureOffset)
                            color: "white"
                        }
                    }
                }
            }
        }

        CameraSettingsRow {
            id: focusRow
            objectName: "focusRow"
            anchors.horizontalCenter: parent.horizontalCenter
            open: camera.openRow === CameraPageState.FocusRow

            Rectangle {
                width: focusColumn.implicitWidth + 24
                height: focusColumn.implicitHeight + 16
                radius: 8
                color: Qt.rgba(0.5, 0.5, 0.5, 0.6)

                Column {
                    id: focusColumn
                    anchors.centerIn: parent
                    spacing: 4
                    Label { text: texts.focusMode; color: "white" }
                    Row {
                        spacing: 8
                        CameraModeButton {
                            text: texts.autoMode
                            chosen: camera.focusMode === 0
                            enabled: camera.hasController
                            onClicked: camera.setFocusMode(0)
                            onPressAndHold: camera.resetFocusPoint()
                        }
                        CameraModeButton {
                            text: texts.locked
                            chosen: camera.focusMode === 1
                            enabled: camera.hasController
                            onClicked: camera.setFocusMode(1)
                        }
                    }
                }
            }
        }
    }

    CameraCaptureControls {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        camera: camera
        switchLabel: texts.switchCamera
    }
}
