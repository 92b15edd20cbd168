import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// A call record: its outcome's icon and text in green or red, the duration
// while the call goes on or when it was hung up, and the time. A click
// (also in selection mode) copies the record's message id.
Item {
    id: bubble

    property string messageId: ""
    property int endReason: -1
    property string duration: ""
    property bool outgoing: false
    property string timeText: ""
    signal copyRequested()

    readonly property bool dark: Theme.dark
    readonly property color outcomeColour: texts.callRecordSuccessful(endReason) ? "#2E7D32" : Theme.error
    readonly property color onSurface: Theme.onSurface

    objectName: "callLogBubble"
    implicitWidth: line.implicitWidth + 24
    implicitHeight: line.implicitHeight + 12 + 4

    ChatEventTexts { id: texts }

    BubbleShape {
        width: parent.width
        height: parent.height - 4
        outgoing: bubble.outgoing
        fillColor: Qt.rgba(bubble.onSurface.r, bubble.onSurface.g, bubble.onSurface.b, 24 / 255)
        borderColor: bubble.dark ? "transparent" : Qt.rgba(bubble.onSurface.r, bubble.onSurface.g, bubble.onSurface.b, 64 / 255)
    }
    Row {
        id: line
        x: 12; y: 6
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: texts.callRecordIcon(bubble.endReason)
            iconWidth: 14; iconHeight: 14
            color: bubble.outcomeColour
        }
        Item { width: 8; height: 1 }
        Label {
            objectName: "callLogText"
            text: texts.callRecordText(bubble.endReason)
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: bubble.outcomeColour
        }
        Label {
            objectName: "callLogDuration"
            visible: texts.callRecordShowsDuration(bubble.endReason)
            leftPadding: 6
            text: bubble.duration
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: bubble.outcomeColour
        }
        Item { width: 32; height: 1 }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: bubble.timeText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Qt.rgba(bubble.onSurface.r, bubble.onSurface.g, bubble.onSurface.b, 162 / 255)
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        ToolTip.visible: containsMouse
        ToolTip.text: "Tap to copy Call ID"
        Accessible.role: Accessible.Button
        Accessible.name: "Tap to copy Call ID"
        Accessible.onPressAction: bubble.copyRequested()
        // Tab reaches it; Enter and Space copy the id.
        activeFocusOnTab: true
        Keys.onReturnPressed: bubble.copyRequested()
        Keys.onEnterPressed: bubble.copyRequested()
        Keys.onSpacePressed: bubble.copyRequested()
        onClicked: bubble.copyRequested()
    }
    Rectangle {
        width: parent.width
        height: parent.height - 4
        visible: area.activeFocus
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
    }
}
