pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta.Chats

// The camera page's capture area: the camera switch, the shutter (a ring
// around a disc, red while recording) and the recording timer in a row,
// and the photo/video selector under them.
Column {
    id: controls

    required property CameraPageState camera
    required property string switchLabel

    spacing: 16

    Item {
        width: parent.width
        height: 70

        RoundButton {
            objectName: "cameraSwitch"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            enabled: controls.camera.switchEnabled
            Accessible.name: controls.switchLabel
            ToolTip.text: controls.switchLabel
            ToolTip.visible: hovered
            background: Rectangle {
                radius: width / 2
                color: controls.camera.switchEnabled ? Qt.rgba(1, 1, 1, 0.7) : "#81807F"
            }
            contentItem: ChatIcon {
                name: "cameraswitch"
                size: 25
                color: controls.camera.switchEnabled ? "black" : "grey"
            }
            onClicked: controls.camera.switchCamera()
        }

        Item {
            id: shutter
            objectName: "shutter"
            anchors.centerIn: parent
            width: 70
            height: 70
            Accessible.role: Accessible.Button
            Accessible.name: controls.camera.videoMode ? "Video" : "Photo"

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 4
                border.color: Qt.rgba(1, 1, 1, 0.7)
            }
            Rectangle {
                objectName: "shutterDisc"
                anchors.centerIn: parent
                width: 50
                height: 50
                radius: 25
                color: controls.camera.recording ? "red" : "white"
            }
            TapHandler {
                onTapped: controls.camera.shutterTap()
                onLongPressed: controls.camera.longPressStart()
                onPressedChanged: if (!pressed) controls.camera.longPressEnd()
            }
        }

        Label {
            objectName: "recordingTimer"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 20
            rightPadding: 20
            topPadding: 10
            bottomPadding: 10
            text: controls.camera.timerText
            color: controls.camera.recording ? "white" : "transparent"
            font.pixelSize: 16
            font.bold: true
            background: Rectangle {
                radius: height / 2
                color: controls.camera.recording ? Qt.rgba(1, 1, 1, 0.3) : "transparent"
            }
        }
    }

    Rectangle {
        objectName: "captureSelector"
        anchors.horizontalCenter: parent.horizontalCenter
        width: selectorRow.implicitWidth
        height: 40
        radius: 20
        color: Qt.rgba(1, 1, 1, 0.3)

        Row {
            id: selectorRow
            anchors.fill: parent
            Repeater {
                model: ["Photo", "Video"]
                delegate: AbstractButton {
                    id: modeButton
                    required property int index
                    required property string modelData
                    objectName: "mode" + modelData
                    width: Math.max(100, implicitContentWidth + 24)
                    height: 40
                    focusPolicy: Qt.NoFocus
                    Accessible.name: modeButton.modelData
                    contentItem: Label {
                        text: modeButton.modelData
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 16
                        font.bold: true
                        color: (modeButton.index === 1) === controls.camera.videoMode ? "white" : Qt.rgba(1, 1, 1, 0.3)
                    }
                    onClicked: controls.camera.chooseVideoMode(modeButton.index === 1)
                }
            }
        }
    }
}
