import QtQuick
import Mervanta
import Mervanta.Calls

// The audio output sheet over the dimmed call screen: the call's devices,
// the one in use when the panel opened marked; a tap selects a device and
// closes, a tap on the dimmed area closes, and the handle drags the sheet
// down (past 60 px or flung faster than 700 px/s it closes, else it snaps
// back).
Item {
    id: panel

    required property CallScreenState callState
    readonly property appTheme scheme: AppThemes.darkTheme
    readonly property textStyle bodyStyle: Theme.bodyRegular
    property real opening: 0
    property real snapOffset: 0

    objectName: "audioDevicePanel"
    visible: callState.panelOpen

    onVisibleChanged: {
        if (visible) {
            drag.reset()
            openAnimation.restart()
        }
    }

    NumberAnimation {
        id: openAnimation
        target: panel
        property: "opening"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }

    AudioDevicePanelDrag {
        id: drag
        onCloseRequested: panel.callState.closeAudioPanel()
        onSnapBack: from => { snap.from = from; snap.restart() }
    }

    NumberAnimation {
        id: snap
        target: panel
        property: "snapOffset"
        to: 0
        duration: 180
        easing.type: Easing.OutQuad
    }

    Rectangle {
        objectName: "audioPanelBarrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 96 / 255 * panel.opening)
        TapHandler { onTapped: panel.callState.closeAudioPanel() }
    }

    Rectangle {
        id: sheet
        objectName: "audioPanelSheet"
        width: Math.min(panel.width, 700)
        height: Math.min(320, content.implicitHeight + 24)
        anchors.horizontalCenter: parent.horizontalCenter
        y: panel.height - height + (1 - panel.opening) * height + (snap.running ? panel.snapOffset : drag.offset)
        color: panel.scheme.surface
        radius: 16

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: parent.color
        }

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: 12

            Item {
                objectName: "audioPanelHandle"
                width: parent.width
                height: 24

                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 4
                    radius: 2
                    color: Qt.rgba(panel.scheme.onSurface.r, panel.scheme.onSurface.g, panel.scheme.onSurface.b, 64 / 255)
                }

                DragHandler {
                    target: null
                    xAxis.enabled: false
                    property real last: 0
                    onActiveChanged: {
                        if (active) {
                            last = 0
                            snap.stop()
                        } else {
                            drag.release(centroid.velocity.y)
                        }
                    }
                    onTranslationChanged: {
                        drag.drag(translation.y - last)
                        last = translation.y
                    }
                }
            }

            Text {
                objectName: "audioPanelEmpty"
                font.family: panel.scheme.fontFamily
                visible: devices.count === 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.audioDeviceListEmpty
                textFormat: Text.PlainText
                color: Qt.rgba(panel.scheme.onSurface.r, panel.scheme.onSurface.g, panel.scheme.onSurface.b, 192 / 255)
                font.pixelSize: panel.bodyStyle ? panel.bodyStyle.pixelSize - 2 : 12
            }

            Text {
                font.family: panel.scheme.fontFamily
                visible: devices.count > 0
                text: Tr.audioDeviceListTitle
                textFormat: Text.PlainText
                color: panel.scheme.onSurface
                font.pixelSize: panel.bodyStyle ? panel.bodyStyle.pixelSize : 14
            }

            ListView {
                id: devices
                objectName: "audioPanelDevices"
                width: parent.width
                height: Math.min(contentHeight, 320 - 24 - 24 - 24)
                clip: true
                model: panel.callState.panelDevices

                delegate: Item {
                    id: row
                    // A device: {name, icon, current}.
                    required property var modelData
                    required property int index
                    readonly property color tint: modelData.current ? AppThemes.darkTheme.primary
                                                                    : AppThemes.darkTheme.onSurface
                    objectName: "audioDeviceRow" + index
                    width: ListView.view.width
                    height: 48
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        CallIcon { name: row.modelData.icon; size: 24; color: row.tint }
                        Text {
                            font.family: AppThemes.darkTheme.fontFamily
                            width: row.width - 24 - 24 - 36
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: row.tint
                            font.bold: row.modelData.current
                            font.pixelSize: 14
                        }
                        CallIcon {
                            objectName: "audioDeviceCheck"
                            visible: row.modelData.current
                            name: "check"
                            size: 24
                            color: row.tint
                        }
                    }
                }

                // A tap anywhere on a row selects its device.
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: mouse => {
                        const index = devices.indexAt(mouse.x + devices.contentX, mouse.y + devices.contentY)
                        if (index >= 0)
                            panel.callState.selectPanelDevice(index)
                    }
                }
            }
        }
    }
}
