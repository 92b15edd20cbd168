import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// One reaction chip: an emoji (or an icon) and its count, filled with the
// accent when it is the user's own. The count shows when asked to or above
// one.
Rectangle {
    id: chip

    property string emoji: ""
    property string iconSource: ""
    property string accessibleName: emoji
    property int count: 0
    property bool selected: false
    property bool alwaysShowCount: false
    signal clicked()

    readonly property bool dark: Theme.dark
    readonly property color base: dark ? Theme.surface : "white"
    readonly property color accent: ReactionChipColors.accent(Theme.primary, base, dark)
    readonly property color onAccent: ReactionChipColors.onAccent(accent, Theme.onSurface)
    readonly property bool countShown: alwaysShowCount || count > 1
    readonly property real sidePadding: iconSource !== "" ? 12 : 6

    objectName: "reactionChip"
    implicitWidth: line.implicitWidth + 2 * sidePadding
    implicitHeight: line.implicitHeight + 4
    radius: 12
    color: selected ? accent : base
    border.width: 1
    border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 48 / 255)
    Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    Behavior on implicitWidth { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    Row {
        id: line
        x: chip.sidePadding
        y: 2
        spacing: 3
        Item {
            implicitWidth: chip.iconSource !== "" ? 15 : emojiText.implicitWidth
            implicitHeight: sizer.implicitHeight
            // Both kinds of chip are as high as an emoji chip.
            Label { id: sizer; text: "\u{1F44D}"; font.pixelSize: 13; opacity: 0 }
            Label {
                id: emojiText
                visible: chip.iconSource === ""
                anchors.centerIn: parent
                text: chip.emoji
                textFormat: Text.PlainText
                font.pixelSize: 13
            }
            Image {
                visible: chip.iconSource !== ""
                anchors.centerIn: parent
                width: 15; height: 15
                source: chip.iconSource
            }
        }
        Label {
            objectName: "reactionChipCount"
            visible: chip.countShown
            anchors.verticalCenter: parent.verticalCenter
            text: chip.count
            font.pixelSize: 13
            color: chip.selected ? chip.onAccent : Theme.onSurface
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: chip.accessibleName + (chip.countShown ? " " + chip.count : "")
        Accessible.onPressAction: chip.clicked()
        onClicked: chip.clicked()
    }
}
