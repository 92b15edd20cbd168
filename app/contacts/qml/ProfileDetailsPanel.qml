import QtQuick
import QtQuick.Controls
import Mervanta

// A framed section of a profile page: an accent bar along the start edge,
// the title in capitals and, when both a label and a handler are given, one
// text button in the title row; then the rows (its children).
Rectangle {
    id: panel

    property string title: ""
    property color accent: Theme.primary
    property string actionLabel: ""
    // A function the action button calls.
    property var actionHandler: null
    default property alias rows: rowColumn.data

    function triggerAction() {
        // The owner's function (QML has no function type to declare it with).
        const handler = actionHandler
        handler()
    }
    readonly property textStyle titleStyle: Theme.linkButtonMediumMedium

    implicitHeight: content.implicitHeight + 24
    radius: 12
    // A frame on the page's surface: the grey container colour hid the grey
    // protection badge and dimmed the rows' text.
    color: Theme.surface
    border.color: Qt.rgba(accent.r, accent.g, accent.b, 0.3)

    Rectangle {
        width: 4
        radius: 2
        color: panel.accent
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left; margins: 6 }
    }

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 20; rightMargin: 12; topMargin: 12 }
        spacing: 8

        Row {
            width: parent.width

            Label {
                objectName: "panelTitle"
                width: parent.width - (button.visible ? button.width : 0)
                text: panel.title.toUpperCase()
                font.bold: true
                font.pixelSize: 14
                color: panel.accent
                textFormat: Text.PlainText
            }
            Label {
                id: button
                objectName: "panelButton"
                visible: panel.actionLabel !== "" && typeof panel.actionHandler === "function"
                text: panel.actionLabel
                color: panel.accent
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: panel.triggerAction()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: panel.triggerAction() }
            }
        }

        Column {
            id: rowColumn
            width: parent.width
            spacing: 4
        }
    }
}
