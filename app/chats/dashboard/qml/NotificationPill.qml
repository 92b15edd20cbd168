import QtQuick
import Mervanta

// The red pill of a conversation row: a chat bubble with the unread-message
// count and a missed-call icon with the missed-call count, each part only
// when its count (written in full, never capped) is not empty.
Rectangle {
    id: pill

    property string unreadText: ""
    property string missedText: ""
    readonly property textStyle textStyle: Theme.linkButtonSmallRegular
    objectName: "notificationPill"
    visible: unreadText !== "" || missedText !== ""
    implicitWidth: content.implicitWidth + 12
    implicitHeight: Math.max(20, content.implicitHeight + 4)
    radius: 12
    color: Qt.rgba(1, 0, 0, 192 / 255)
    // The counts with what they count, read as one text.
    Accessible.role: Accessible.StaticText
    Accessible.name: unreadText !== "" && missedText !== "" ? unreadText + " " + missedText : unreadText + missedText

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 0

        Row {
            objectName: "unreadPart"
            visible: pill.unreadText !== ""
            spacing: 3
            WidgetIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chat_bubble"
                size: 10
                color: "white"
            }
            Text {
                objectName: "unreadCount"
                anchors.verticalCenter: parent.verticalCenter
                text: pill.unreadText
                textFormat: Text.PlainText
                color: "white"
                font.family: pill.textStyle ? pill.textStyle.renderFamily : font.family
                font.pixelSize: pill.textStyle ? pill.textStyle.pixelSize : 14
            }
        }
        Item {
            width: pill.unreadText !== "" && pill.missedText !== "" ? 6 : 0
            height: 1
        }
        Row {
            objectName: "missedPart"
            visible: pill.missedText !== ""
            spacing: 3
            WidgetIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "call_missed"
                size: 10
                color: "white"
            }
            Text {
                objectName: "missedCount"
                anchors.verticalCenter: parent.verticalCenter
                text: pill.missedText
                textFormat: Text.PlainText
                color: "white"
                font.family: pill.textStyle ? pill.textStyle.renderFamily : font.family
                font.pixelSize: pill.textStyle ? pill.textStyle.pixelSize : 14
            }
        }
    }
}
