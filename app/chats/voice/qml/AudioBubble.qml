import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// An audio attachment or voice note: the play button, the seek bar, the
// time (the length before playing, then the position) or the transfer
// label, a padlock and the message time. Only the active bubble's bar
// seeks.
Item {
    id: bubble

    property AttachmentBubbleState attachment: null
    property bool outgoing: false
    property string timeText: ""

    readonly property bool dark: Theme.dark
    readonly property ChatBubbleColors colors: ChatBubbleColors {
        dark: bubble.dark; outgoing: bubble.outgoing
    }
    readonly property color iconColour: dark || !outgoing ? "white" : "black"
    readonly property AudioBubbleState audio: audioState

    objectName: "audioBubble"
    implicitWidth: content.implicitWidth + 5 + 12
    implicitHeight: content.implicitHeight + 12

    AudioBubbleState {
        id: audioState
        attachment: bubble.attachment
    }
    AttachmentProgress {
        id: progress
        attachmentId: audioState.icon === "progress" && bubble.attachment ? bubble.attachment.attachmentId : ""
        total: bubble.attachment ? bubble.attachment.size : 0
    }

    BubbleShape {
        anchors.fill: parent
        outgoing: bubble.outgoing
        fillColor: bubble.colors.fill
        borderColor: bubble.colors.border
    }

    Row {
        id: content
        x: 5; y: 6
        spacing: 1

        Item {
            id: playTarget
            objectName: "audioPlayButton"
            width: 44
            height: Math.max(30, details.implicitHeight)

            SvgIcon {
                anchors.centerIn: parent
                visible: audioState.icon === "play" || audioState.icon === "pause"
                name: audioState.icon === "pause" ? (bubble.outgoing ? "audio_outgoing_pause" : "audio_incoming_pause")
                                                  : (bubble.outgoing ? "audio_outgoing_play" : "audio_incoming_play")
                iconWidth: 30; iconHeight: 30
                // In their own two colours: tinted with one, the disc hid
                // the play or pause mark on it.
            }
            SvgIcon {
                anchors.centerIn: parent
                visible: audioState.icon === "error" || audioState.icon === "upload" || audioState.icon === "download"
                name: audioState.icon === "error" ? "copy" : audioState.icon === "upload" ? "icon_upload" : "icon_download"
                iconWidth: 30; iconHeight: 30
                color: bubble.iconColour
            }
            Item {
                anchors.centerIn: parent
                width: 30; height: 30
                visible: audioState.icon === "progress"
                ProgressRing {
                    anchors.fill: parent
                    visible: progress.fraction < 1
                    fraction: progress.fraction
                    size: 30
                    stroke: 3
                    colour: bubble.iconColour
                }
                SvgIcon {
                    anchors.centerIn: parent
                    name: progress.fraction < 1 ? "icon_stop"
                                                : (bubble.outgoing ? "audio_outgoing_play" : "audio_incoming_play")
                    iconWidth: progress.fraction < 1 ? 20 : 30
                    iconHeight: iconWidth
                    color: progress.fraction < 1 ? bubble.iconColour : "transparent"
                }
            }
            MouseArea {
                id: playArea
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                // Named for what a press does, as the icon shows it; the
                // length (or the position while playing) is its description.
                Accessible.role: Accessible.Button
                Accessible.name: audioState.icon === "pause" ? Tr.pause
                                 : audioState.icon === "download" ? Tr.download : Tr.play
                Accessible.description: audioState.timeText
                Accessible.onPressAction: playArea.press()
                // Tab reaches it; Enter and Space press it.
                activeFocusOnTab: true
                Keys.onReturnPressed: playArea.press()
                Keys.onEnterPressed: playArea.press()
                Keys.onSpacePressed: playArea.press()
                onClicked: playArea.press()
                function press() {
                    if (audioState.completed)
                        audioState.playTap()
                    else
                        audioState.downloadTap()
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 34; height: 34
                    radius: 17
                    visible: playArea.activeFocus
                    color: "transparent"
                    border.width: 2
                    border.color: bubble.iconColour
                }
            }
        }
        Column {
            id: details
            AudioSeekBar {
                objectName: "audioSeekBar"
                width: Math.max(180, footer.implicitWidth)
                height: 24
                position: audioState.positionMs
                total: audioState.totalMs
                seekEnabled: audioState.active
                activeColor: bubble.iconColour
                inactiveColor: Qt.rgba(bubble.iconColour.r, bubble.iconColour.g, bubble.iconColour.b, 64 / 255)
                onSeekRequested: (ms) => audioState.seek(ms)
            }
            Item {
                id: footer
                width: parent.width
                implicitWidth: timeLabel.implicitWidth + stamp.implicitWidth + 24
                height: Math.max(timeLabel.implicitHeight, stamp.implicitHeight)
                Label {
                    id: timeLabel
                    objectName: "audioTimeText"
                    text: audioState.completed ? audioState.timeText : progress.text
                    textFormat: Text.PlainText
                    font.family: Theme.h6Regular.renderFamily
                    font.pixelSize: Theme.h6Regular.pixelSize
                    color: bubble.colors.footer
                }
                Row {
                    id: stamp
                    anchors.right: parent.right
                    spacing: 4
                    ChatIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "lock"
                        size: 12
                        color: bubble.colors.footer
                    }
                    Label {
                        text: bubble.timeText
                        textFormat: Text.PlainText
                        font.family: Theme.h6Regular.renderFamily
                        font.pixelSize: Theme.h6Regular.pixelSize
                        color: bubble.colors.footer
                    }
                }
            }
        }
    }
}
