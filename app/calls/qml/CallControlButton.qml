import QtQuick
import Mervanta
import Mervanta.Calls

// One control of the call screen: an icon with its upper-case label under
// it; a 48 px circle in the normal style, a tile with corner radius 6 in
// the grouped style. Active controls are drawn in the primary colour on a
// primary-tinted fill, the others in the on-surface colour.
Item {
    id: control

    required property string icon
    required property string label
    property bool active: false
    property bool grouped: false
    // Whether the control turns something on and off (the microphone's
    // mute, the camera's), which `active` then tells.
    property bool toggles: false
    readonly property appTheme scheme: AppThemes.darkTheme
    readonly property color tint: active ? scheme.primary : scheme.onSurface

    signal clicked()

    implicitWidth: grouped ? 72 : 72
    implicitHeight: grouped ? 52 : 70
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: control.toggles
    Accessible.checked: control.toggles && control.active
    Accessible.onPressAction: control.clicked()
    // Tab reaches it; Enter and Space press it.
    activeFocusOnTab: true
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    Keys.onSpacePressed: control.clicked()

    Rectangle {
        id: disc
        visible: !control.grouped
        width: 48
        height: 48
        radius: 24
        anchors.horizontalCenter: parent.horizontalCenter
        color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, control.active ? 0.16 : 0.06)
        border.color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, control.active ? 0.5 : 0.16)

        CallIcon {
            anchors.centerIn: parent
            name: control.icon
            size: 24
            color: control.tint
        }
    }

    Rectangle {
        visible: control.grouped
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, control.active ? 0.16 : 0.06)
        border.color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, control.active ? 0.5 : 0.16)

        Column {
            anchors.centerIn: parent
            spacing: 2

            CallIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: control.icon
                size: 20
                color: control.tint
            }
            Text {
                font.family: control.scheme.fontFamily
                width: control.width - 8
                horizontalAlignment: Text.AlignHCenter
                text: control.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: control.tint
                font.pixelSize: 10
            }
        }
    }

    Text {
        font.family: control.scheme.fontFamily
        visible: !control.grouped
        anchors.top: disc.bottom
        anchors.topMargin: 4
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: control.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: control.tint
        font.pixelSize: 12
    }

    Rectangle {
        objectName: "controlFocusRing"
        anchors.fill: control.grouped ? parent : disc
        visible: control.activeFocus
        radius: control.grouped ? 6 : 24
        color: "transparent"
        border.width: 2
        border.color: "white"
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: control.clicked()
    }
}
