import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// An attachment message: before its state is known the placeholder of a
// picture (or nothing), then a plain state text, the picture or video
// bubble with its thumbnail, size, time and transfer progress, or the file
// bubble with its icon, name and transfer label. A tap pauses or resumes a
// running transfer or opens the finished file; a finished file can be
// dragged out of the window.
Item {
    id: bubble

    property string attachmentId: ""
    property int mediaWidth: 0
    property int mediaHeight: 0
    property string conversationUid: ""
    property string timeText: ""
    property bool outgoing: false
    property real maxWidth: 300
    // In the chat's selection mode a click only selects: the row takes it.
    property bool selectionMode: false

    readonly property bool dark: Theme.dark
    readonly property ChatBubbleColors colors: ChatBubbleColors {
        dark: bubble.dark; outgoing: bubble.outgoing
    }
    readonly property AttachmentBubbleState attachment: state
    readonly property bool running: state.transferPending && !state.paused
    readonly property color iconColour: dark || !outgoing ? "white" : "black"

    objectName: "attachmentBubble"
    readonly property bool audio: state.audio
    // The message as a reader tells it: its kind and its file's name.
    readonly property string spoken: (state.audio ? Tr.audio : state.video ? Tr.video
                                      : state.picture ? Tr.photo : Tr.file)
                                     + (state.name !== "" ? ", " + state.name : "")

    implicitWidth: audio ? audioLoader.implicitWidth
                 : state.picture || state.placeholder ? state.bubbleWidth
                 : state.textual ? Math.min(maxWidth, stateText.implicitWidth + 16)
                 : state.fileBubble ? Math.min(maxWidth, fileRow.implicitWidth + 24) : 0
    implicitHeight: audio ? audioLoader.implicitHeight
                  : state.picture || state.placeholder ? state.bubbleHeight
                  : state.textual ? stateText.implicitHeight + 16
                  : state.fileBubble ? fileRow.implicitHeight + 12 : 0

    AttachmentBubbleState {
        id: state
        attachmentId: bubble.attachmentId
        mediaWidth: bubble.mediaWidth
        mediaHeight: bubble.mediaHeight
        conversationUid: bubble.conversationUid
        router: EngineContext.router
    }
    AttachmentProgress {
        id: progress
        attachmentId: bubble.running ? bubble.attachmentId : ""
        total: state.size
    }

    BubbleShape {
        anchors.fill: parent
        visible: !bubble.audio && !state.picture && !state.placeholder && (state.textual || state.fileBubble)
        outgoing: bubble.outgoing
        fillColor: bubble.colors.fill
        borderColor: bubble.colors.border
    }

    Label {
        id: stateText
        objectName: "attachmentStateText"
        visible: state.textual
        x: 8; y: 8
        width: Math.min(implicitWidth, bubble.maxWidth - 16)
        text: state.stateText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: bubble.colors.text
    }

    // Pictures and videos.
    Item {
        id: pictureArea
        objectName: "pictureArea"
        visible: state.picture || state.placeholder
        anchors.fill: parent
        clip: true

        Image {
            anchors.fill: parent
            source: state.hasThumbnail ? state.thumbnail : Assets.image("placeholder")
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Row {
            visible: state.picture
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            spacing: 4
            Label {
                text: state.sizeText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 196 / 255)
                leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                background: Rectangle { radius: 12; color: Qt.rgba(0, 0, 0, 0.54) }
            }
            Item { width: Math.max(0, pictureArea.width - 12 - 8 - parent.children[0].width - timeChip.width); height: 1 }
            Label {
                id: timeChip
                text: bubble.timeText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 196 / 255)
                leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                background: Rectangle { radius: 12; color: Qt.rgba(0, 0, 0, 0.54) }
            }
        }
        Column {
            objectName: "pictureProgress"
            anchors.centerIn: parent
            visible: state.picture && bubble.running && progress.fraction < 1
            spacing: 6
            ProgressRing {
                anchors.horizontalCenter: parent.horizontalCenter
                fraction: progress.fraction
                size: 60
                stroke: 3
                colour: Theme.primary
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, pictureArea.width - 16)
                text: progress.multiLineText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 196 / 255)
                leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                background: Rectangle { radius: 12; color: Qt.rgba(0, 0, 0, 0.54) }
            }
        }
        SvgIcon {
            anchors.centerIn: parent
            visible: state.picture && state.transferPending && state.paused
            name: state.upload ? "icon_upload" : "icon_download"
            iconHeight: 50
            iconWidth: 50
        }
        SvgIcon {
            anchors.centerIn: parent
            visible: state.video && (state.completed || (bubble.running && progress.fraction >= 1))
            name: "icon_play"
            iconHeight: 50
            iconWidth: 50
            color: Theme.primary
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 48; height: 48
            running: state.busy
            visible: state.busy
        }
    }

    // Audio files and voice notes have a bubble of their own.
    AudioBubble {
        id: audioLoader
        visible: bubble.audio
        attachment: bubble.audio ? bubble.attachment : null
        outgoing: bubble.outgoing
        timeText: bubble.timeText
    }

    // Files.
    Row {
        id: fileRow
        objectName: "fileRow"
        visible: state.fileBubble && !bubble.audio
        x: 12; y: 6
        spacing: 16
        Item {
            width: 20; height: 20
            anchors.verticalCenter: parent.verticalCenter
            SvgIcon {
                anchors.fill: parent
                visible: !state.transferPending || (bubble.running && progress.fraction >= 1)
                name: state.iconName
                iconHeight: 20
                iconWidth: 20
            }
            SvgIcon {
                anchors.fill: parent
                visible: state.transferPending && state.paused
                name: state.upload ? "icon_upload" : "icon_download"
                iconHeight: 20
                iconWidth: 20
                color: bubble.iconColour
            }
            ProgressRing {
                anchors.fill: parent
                visible: bubble.running && progress.fraction < 1
                fraction: progress.fraction
                size: 20
                stroke: 2
                colour: bubble.iconColour
            }
        }
        Column {
            Label {
                width: Math.min(implicitWidth, bubble.maxWidth - 72)
                text: state.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 3
                color: bubble.colors.text
            }
            Row {
                spacing: 20
                Label {
                    objectName: "transferLabel"
                    text: bubble.running ? progress.text : state.sizeText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.h6Regular.renderFamily
                    font.pixelSize: Theme.h6Regular.pixelSize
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

    TapHandler {
        enabled: !bubble.selectionMode && (state.picture || (state.fileBubble && !bubble.audio))
        onTapped: state.tap()
    }
    // The bubble as a control: a file by its name, a picture or a video by
    // its kind with the file's name as the description. Tab reaches it;
    // Enter and Space act as a tap.
    Item {
        id: openControl
        objectName: "attachmentControl"
        anchors.fill: parent
        visible: state.picture || (state.fileBubble && !bubble.audio)
        activeFocusOnTab: visible
        Accessible.role: Accessible.Button
        Accessible.name: state.picture ? (state.video ? Tr.video : Tr.photo) : state.name
        Accessible.description: state.picture ? state.name : state.sizeText
        Accessible.onPressAction: state.tap()
        Keys.onReturnPressed: state.tap()
        Keys.onEnterPressed: state.tap()
        Keys.onSpacePressed: state.tap()
        Rectangle {
            anchors.fill: parent
            visible: openControl.activeFocus
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
        }
    }
    DragHandler {
        id: dragOut
        target: null
        enabled: state.completed
        onActiveChanged: if (active) state.startDragOut(bubble)
    }
}
