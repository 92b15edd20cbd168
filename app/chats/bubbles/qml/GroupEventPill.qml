import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// A group event: one centred line on a pill, with the member's current
// name ("unknown" until their contact arrives).
Item {
    id: pill

    property int event: -1
    property int permission: 1
    property bool hasSender: false
    property string memberName: ""

    readonly property bool dark: Theme.dark
    objectName: "groupEventPill"
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 4

    ChatEventTexts { id: texts }

    Label {
        id: label
        objectName: "groupEventText"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, pill.width)
        text: texts.groupEventText(pill.event, pill.permission, pill.hasSender, pill.memberName)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.h6Regular.renderFamily
        font.pixelSize: Theme.h6Regular.pixelSize
        color: Theme.onSecondary
        leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
        background: Rectangle {
            radius: 12
            color: Theme.secondaryFixed.a > 0 ? Theme.secondaryFixed : Theme.secondary
        }
    }
}
