import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calls

// The call screen at "/call", always dark: the caller, the call's status
// and protection, the controls or, while an incoming call rings, the answer
// and decline buttons; a group audio call shows its participants, a video
// call its video area with the controls that hide 5 s after the last press.
// Every decision is the state's.
Item {
    id: page

    required property RoutePage route
    readonly property CallScreenState callState: call
    readonly property appTheme scheme: AppThemes.darkTheme
    readonly property bool video: call.layout === "video"
    readonly property bool groupAudio: call.layout === "groupAudio"
    readonly property bool oneToOneAudio: call.layout === "audio"
    readonly property real controlsShift: video && !call.controlsVisible ? 1 : 0

    objectName: "callScreen"
    // Opened (or back in front), its first control takes the keyboard focus.
    StackView.onActivated: backControl.forceActiveFocus()

    function text(key) {
        return key !== "" && Tr[key] !== undefined ? Tr[key] : ""
    }

    CallScreenState {
        id: call
        objectName: "callScreenState"
        router: EngineContext.router
    }

    // Escape and the platform's back keys close the device panel first.
    Component.onCompleted: page.route.setBackHandler(() => call.closePanelOnBack())
    Component.onDestruction: if (page.route) page.route.setBackHandler(undefined)

    Connections {
        target: EngineContext.appState
        function onResumed() {
            call.applicationResumed()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: call.hasSnapshot ? page.scheme.surface : "black"
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !call.hasSnapshot
        running: visible
    }

    Item {
        id: content
        anchors.fill: parent
        visible: call.hasCall

        PointHandler {
            onActiveChanged: if (active) call.pointerPressed()
        }

        OstrigBackground {
            anchors.fill: parent
            forceDark: true
        }

        CallIcon {
            visible: page.oneToOneAudio
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.horizontalCenter: parent.horizontalCenter
            name: "logo"
            size: 45
        }

        // The video area: black while no picture is drawn.
        Rectangle {
            objectName: "largeVideo"
            anchors.fill: parent
            visible: page.video && call.hasVideoDevice
            color: "black"

            VideoSurface {
                objectName: "largeVideoSurface"
                anchors.fill: parent
                textureId: call.largeTextureId
                videoWidth: call.largeVideoWidth
                videoHeight: call.largeVideoHeight
            }
        }

        // The floating preview of a connected video call: the other picture;
        // a tap exchanges the two.
        Item {
            id: preview
            objectName: "videoPreview"
            visible: page.video && call.previewShown
            width: call.previewBox.width
            height: call.previewBox.height
            x: parent.width - width - 16
            y: call.controlsVisible ? 68 : 8
            z: 1
            Behavior on y { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }

            // The shadow: black at half strength, 4 px down, fading out
            // over 12 px in steps.
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    x: -index * 3
                    y: 4 - index * 3
                    width: parent.width + index * 6
                    height: parent.height + index * 6
                    radius: 18 + index * 3
                    color: Qt.rgba(0, 0, 0, 0.5 / 4)
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: "black"
            }
            VideoSurface {
                objectName: "previewVideoSurface"
                anchors.fill: parent
                textureId: call.previewTextureId
                videoWidth: call.previewVideoWidth
                videoHeight: call.previewVideoHeight
                fit: VideoSurface.Cover
                // The picture takes the frame's round corners.
                radius: 18
            }
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 48 / 255)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: call.swapViews()
            }
        }

        // Shade bands of a video call.
        Rectangle {
            visible: page.video
            anchors.left: parent.left
            anchors.right: parent.right
            y: parent.height - height + page.controlsShift * height
            height: 300
            opacity: 1 - page.controlsShift
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.65) }
                GradientStop { position: 1; color: "black" }
            }
            Behavior on y { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        }
        Rectangle {
            visible: page.video
            anchors.left: parent.left
            anchors.right: parent.right
            y: -page.controlsShift * height
            height: 125
            opacity: 1 - page.controlsShift
            gradient: Gradient {
                GradientStop { position: 0; color: "black" }
                GradientStop { position: 1; color: "transparent" }
            }
            Behavior on y { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        }

        // Caller details.
        Column {
            id: callerInfo
            objectName: "callerInfo"
            visible: !page.groupAudio
            spacing: 6
            x: page.video ? 64 : (parent.width - width) / 2
            y: page.video ? 16 - page.controlsShift * (height + 16) : (parent.height - height) / 2 - 80
            width: page.video ? parent.width - 64 - 140 : Math.min(parent.width - 32, 420)
            opacity: 1 - page.controlsShift
            Behavior on y { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }

            // A caller without uid: a white disc and the caller text.
            Rectangle {
                visible: !call.hasPeerUid
                objectName: "callerDisc"
                width: 80
                height: 80
                radius: 40
                color: "white"
                anchors.horizontalCenter: page.video ? undefined : parent.horizontalCenter
            }
            Text {
                font.family: page.scheme.fontFamily
                visible: !call.hasPeerUid
                objectName: "callerText"
                width: parent.width
                horizontalAlignment: page.video ? Text.AlignLeft : Text.AlignHCenter
                text: call.callerText
                textFormat: Text.PlainText
                color: page.scheme.onSurface
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                TapHandler { onTapped: call.tapCallerText() }
            }

            // The peer's avatar, with the pulse while ringing.
            Item {
                visible: call.hasPeerUid && call.hasPeerContact && !page.video
                width: 120
                height: 120
                anchors.horizontalCenter: parent.horizontalCenter

                // Expanding circles behind the avatar while the call rings.
                Item {
                    anchors.fill: parent
                    visible: call.ringing

                    CallPulseRing { anchors.centerIn: parent; delay: 0; ringColor: page.scheme.primary; running: call.ringing }
                    CallPulseRing { anchors.centerIn: parent; delay: 400; ringColor: page.scheme.primary; running: call.ringing }
                    CallPulseRing { anchors.centerIn: parent; delay: 800; ringColor: page.scheme.primary; running: call.ringing }
                }

                ContactAvatarView {
                    anchors.centerIn: parent
                    radius: 42
                    name: call.peerName
                    isGroup: call.isGroupCall
                    messagingAllowed: call.peerMessagingAllowed
                    hasFingerprint: call.peerHasFingerprint
                }
            }

            Text {
                font.family: page.scheme.fontFamily
                visible: call.hasPeerUid && call.hasPeerContact
                objectName: "callerName"
                width: parent.width
                horizontalAlignment: page.video ? Text.AlignLeft : Text.AlignHCenter
                text: page.video ? call.peerName.toUpperCase() : call.peerName
                textFormat: Text.PlainText
                color: page.scheme.onSurface
                font.pixelSize: page.video ? 16 : 20
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                font.family: page.scheme.fontFamily
                visible: call.hasPeerContact && page.video
                width: parent.width
                text: call.peerMainAlias
                textFormat: Text.PlainText
                color: page.scheme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                font.family: page.scheme.fontFamily
                visible: call.hasPeerContact && !page.video && call.peerUsername !== ""
                objectName: "callerUsername"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: call.peerUsername
                textFormat: Text.PlainText
                color: page.scheme.onSurface
            }
            Text {
                font.family: page.scheme.fontFamily
                visible: call.hasPeerContact && !page.video && call.peerEmail !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: call.peerEmail
                textFormat: Text.PlainText
                color: page.scheme.onSurface
            }
            Text {
                font.family: page.scheme.fontFamily
                visible: !page.video
                objectName: "callSecureLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                opacity: call.secureLabelShown ? 1 : 0
                text: page.text(call.secureLabelKey).toUpperCase()
                textFormat: Text.PlainText
                color: page.scheme.onSurface
            }
            Text {
                font.family: page.scheme.fontFamily
                visible: page.oneToOneAudio
                objectName: "callElapsed"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: call.elapsedText === "" ? " " : call.elapsedText
                textFormat: Text.PlainText
                color: page.scheme.onSurface
                font.pixelSize: 20
            }
        }

        // A group audio call: the header beside the back control, then the
        // participant grid.
        Row {
            objectName: "groupHeader"
            visible: page.groupAudio && call.hasPeerContact
            x: 72
            y: 12
            spacing: 12

            ContactAvatarView {
                radius: 30
                name: call.peerName
                isGroup: true
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    font.family: page.scheme.fontFamily
                    text: call.peerName
                    textFormat: Text.PlainText
                    color: page.scheme.onSurface
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "participantCount"
                    font.family: page.scheme.fontFamily
                    text: Tr.participantCount(call.activeParticipantCount)
                    textFormat: Text.PlainText
                    color: page.scheme.onSurface
                    font.pixelSize: 13
                }
            }
        }

        GridView {
            id: grid
            objectName: "participantGrid"
            visible: page.groupAudio
            anchors.top: parent.top
            anchors.topMargin: 84
            anchors.bottom: bottomBlock.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 40, 350)
            clip: true
            cellWidth: (width - 16) / 3 + 8
            cellHeight: 118
            model: page.groupAudio ? call.participants : []

            delegate: Item {
                id: tile
                // A participant: {name, active, muted, hasContact}.
                required property var modelData
                width: GridView.view ? (GridView.view.width - 16) / 3 : 0
                height: 110
                objectName: "participantTile"
                opacity: modelData.active ? 1 : 0.4

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: tile.modelData.active ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0.5, 0.5, 0.5, 0.2)
                }
                CallIcon {
                    visible: tile.modelData.hasContact && tile.modelData.muted
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 4
                    name: "mute_on"
                    size: 18
                    opacity: 0.5
                }
                Column {
                    visible: tile.modelData.hasContact
                    anchors.centerIn: parent
                    spacing: 4
                    ContactAvatarView {
                        anchors.horizontalCenter: parent.horizontalCenter
                        radius: 28
                        name: tile.modelData.name
                        messagingAllowed: tile.modelData.active
                    }
                    Text {
                        font.family: AppThemes.darkTheme.fontFamily
                        width: tile.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.modelData.name
                        textFormat: Text.PlainText
                        color: tile.modelData.active ? AppThemes.darkTheme.onSurface : "grey"
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }

        // Status and controls at the bottom edge.
        Column {
            id: bottomBlock
            objectName: "callBottomBlock"
            width: Math.min(parent.width - 32, 350)
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height - 24 + page.controlsShift * (height + 24)
            opacity: 1 - page.controlsShift
            spacing: 12
            Behavior on y { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }

            Rectangle {
                objectName: "elapsedPill"
                visible: call.elapsedPillShown
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(70, pillText.implicitWidth + 24)
                height: 26
                radius: 13
                color: Qt.rgba(page.scheme.surface.r, page.scheme.surface.g, page.scheme.surface.b, 0.6)
                Text {
                    id: pillText
                    font.family: page.scheme.fontFamily
                    anchors.centerIn: parent
                    text: call.elapsedText
                    textFormat: Text.PlainText
                    color: page.scheme.onSurface
                    font.pixelSize: 13
                }
            }

            Rectangle {
                id: statusBox
                objectName: "callStatusBox"
                width: parent.width
                height: Math.max(36, (call.secureRowShown ? statusRow.implicitHeight : statusText.implicitHeight) + 16)
                radius: page.video ? Math.min(height / 2, 18) : 6
                color: page.video ? Qt.rgba(page.scheme.surface.r, page.scheme.surface.g, page.scheme.surface.b, 0.6)
                                  : Qt.rgba(1, 1, 1, 0.05)

                Text {
                    id: statusText
                    objectName: "callStatusText"
                    font.family: page.scheme.fontFamily
                    anchors.centerIn: parent
                    visible: !call.secureRowShown
                    text: page.text(call.statusKey)
                    textFormat: Text.PlainText
                    color: page.scheme.onSurface
                    font.pixelSize: 13
                    font.bold: true
                }

                // The badge, 50 px, then the fingerprint (or a group call's
                // time) on one line when that fits the box; otherwise the
                // fingerprint goes under the badge, broken between its groups.
                Column {
                    id: statusRow
                    objectName: "callSecureRow"
                    anchors.centerIn: parent
                    visible: call.secureRowShown
                    spacing: 4

                    readonly property real available: Math.max(0, statusBox.width - 24)
                    readonly property bool oneLine: badgeRow.implicitWidth + 50 + fingerprintRow.naturalWidth <= available

                    Row {
                        id: firstLine
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 0
                        Row {
                            id: badgeRow
                            spacing: 6
                            CallIcon { name: "check"; size: 18; color: page.scheme.success; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                font.family: page.scheme.fontFamily
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.cryptoExplanationEncryptionBadgeSecondary
                                textFormat: Text.PlainText
                                color: page.scheme.success
                                font.pixelSize: 13
                                font.bold: true
                            }
                        }
                        Item { visible: statusRow.oneLine; width: 50; height: 1 }
                    }
                    Row {
                        id: secondLine
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !statusRow.oneLine
                    }
                    Row {
                        id: fingerprintRow
                        parent: statusRow.oneLine ? firstLine : secondLine
                        spacing: 6
                        readonly property real iconWidth: fingerprintIcon.visible ? fingerprintIcon.width + spacing : 0
                        readonly property real naturalWidth: iconWidth + Math.ceil(fingerprintMetrics.advanceWidth)

                        TextMetrics {
                            id: fingerprintMetrics
                            font: fingerprintText.font
                            text: fingerprintText.text
                        }
                        CallIcon {
                            id: fingerprintIcon
                            visible: !page.groupAudio
                            anchors.verticalCenter: parent.verticalCenter
                            name: "fingerprint"
                            size: 18
                            color: page.scheme.success
                        }
                        Text {
                            id: fingerprintText
                            objectName: "callFingerprint"
                            font.family: page.scheme.fontFamily
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(Math.ceil(fingerprintMetrics.advanceWidth) + 1,
                                            statusRow.available - fingerprintRow.iconWidth)
                            text: page.groupAudio ? call.elapsedText : call.fingerprint
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            color: page.groupAudio ? page.scheme.onSurface : page.scheme.success
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
            }

            Item {
                id: controlBlock
                width: parent.width
                height: page.groupAudio ? 60 : controlRow.height + 16 + hangUp.height

                Item {
                    objectName: "callControls"
                    anchors.fill: parent
                    visible: call.controlsShown
                    enabled: call.controlsShown

                    Rectangle {
                        visible: !page.groupAudio
                        width: parent.width
                        height: controlRow.height
                        radius: page.video ? height / 2 : 6
                        color: page.video ? Qt.rgba(page.scheme.surface.r, page.scheme.surface.g, page.scheme.surface.b, 0.6)
                                          : Qt.rgba(1, 1, 1, 0.05)
                    }

                    Row {
                        id: controlRow
                        visible: !page.groupAudio
                        width: parent.width
                        height: 86
                        topPadding: 8

                        CallControlButton {
                            objectName: page.video ? "cameraButton" : "keypadButton"
                            width: parent.width / 3
                            icon: page.video ? (call.videoMuted ? "video_call_inactive" : "video_call") : "dialpad"
                            label: (page.video ? Tr.camera : Tr.keypad).toUpperCase()
                            toggles: page.video
                            active: page.video && call.videoMuted
                            onClicked: if (page.video) call.toggleVideo()
                        }
                        CallControlButton {
                            objectName: "muteButton"
                            width: parent.width / 3
                            icon: call.micMuted ? "mute_on" : "mute_off"
                            label: Tr.mute.toUpperCase()
                            toggles: true
                            active: call.micMuted
                            onClicked: call.toggleMute()
                        }
                        CallControlButton {
                            objectName: "audioOutputButton"
                            width: parent.width / 3
                            icon: call.audioOutputIcon
                            label: page.text(call.audioOutputKey).toUpperCase()
                            active: call.audioOutputActive
                            onClicked: call.toggleAudioOutput()
                        }
                    }

                    Row {
                        visible: page.groupAudio
                        width: parent.width
                        height: 60
                        spacing: 12

                        Row {
                            width: parent.width - 72
                            height: 60
                            spacing: 4
                            CallControlButton {
                                objectName: "groupMuteButton"
                                grouped: true
                                width: parent.width / 2 - 2
                                height: 60
                                icon: call.micMuted ? "mute_on" : "mute_off"
                                label: Tr.mute.toUpperCase()
                                toggles: true
                                active: call.micMuted
                                onClicked: call.toggleMute()
                            }
                            CallControlButton {
                                grouped: true
                                width: parent.width / 2 - 2
                                height: 60
                                icon: call.audioOutputIcon
                                label: page.text(call.audioOutputKey).toUpperCase()
                                active: call.audioOutputActive
                                onClicked: call.toggleAudioOutput()
                            }
                        }
                        Rectangle {
                            objectName: "groupHangUpButton"
                            width: 60
                            height: 60
                            radius: 30
                            color: "#E33C3C"
                            Accessible.role: Accessible.Button
                            Accessible.name: Tr.callEnded
                            Accessible.onPressAction: call.hangUp()
                            // Tab reaches it; Enter and Space hang up.
                            activeFocusOnTab: true
                            Keys.onReturnPressed: call.hangUp()
                            Keys.onEnterPressed: call.hangUp()
                            Keys.onSpacePressed: call.hangUp()
                            border.width: activeFocus ? 3 : 0
                            border.color: "white"
                            CallIcon { anchors.centerIn: parent; name: "end_call"; size: 30; color: "white" }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: call.hangUp() }
                        }
                    }

                    Rectangle {
                        id: hangUp
                        objectName: "hangUpButton"
                        visible: !page.groupAudio
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        width: 60
                        height: 60
                        radius: 30
                        color: "#E33C3C"
                        Accessible.role: Accessible.Button
                        Accessible.name: Tr.callEnded
                        Accessible.onPressAction: call.hangUp()
                        // Tab reaches it; Enter and Space hang up.
                        activeFocusOnTab: true
                        Keys.onReturnPressed: call.hangUp()
                        Keys.onEnterPressed: call.hangUp()
                        Keys.onSpacePressed: call.hangUp()
                        border.width: activeFocus ? 3 : 0
                        border.color: "white"
                        CallIcon { anchors.centerIn: parent; name: "end_call"; size: 30; color: "white" }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: call.hangUp() }
                    }
                }

                DraggableCallButtons {
                    objectName: "dragCallButtons"
                    visible: call.dragButtonsShown
                    enabled: call.dragButtonsShown
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 24
                    onRejectRequested: call.decline()
                    onAnswerRequested: byClick => call.answer(byClick)
                }
            }
        }

        // The back control: the call goes on.
        Column {
            id: backControl
            objectName: "callBackButton"
            x: 8
            y: 12
            Accessible.role: Accessible.Button
            Accessible.name: Tr.back
            Accessible.onPressAction: call.back()
            // Tab reaches it; Enter and Space go back.
            activeFocusOnTab: true
            Keys.onReturnPressed: call.back()
            Keys.onEnterPressed: call.back()
            Keys.onSpacePressed: call.back()

            CallIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "arrow_back"
                size: 28
                color: page.scheme.primary
            }
            Text {
                font.family: page.scheme.fontFamily
                text: Tr.back
                textFormat: Text.PlainText
                color: page.scheme.primary
                font.pixelSize: 13
                font.underline: parent.activeFocus
            }
            TapHandler { onTapped: call.back() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    AudioDevicePanel {
        anchors.fill: parent
        callState: call
    }
}
