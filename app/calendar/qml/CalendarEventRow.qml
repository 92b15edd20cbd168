pragma ComponentBehavior: Bound

import QtQuick
import Mervanta
import Mervanta.Calendar

// An event of the agenda and the today list: an event icon, the title and
// the time range (with the location after " · ").
Rectangle {
    id: row

    // The occurrence, a map from the calendar's models (title, start, location, ...).
    required property var occurrence
    property string localeName: "en_US"
    property appTheme theme: AppThemes.lightTheme
    property color hoverColor: "transparent"
    property color secondaryColor: "grey"

    signal tapped()

    readonly property string detail: {
        const range = CalendarDisplay.rangeLabel(occurrence, localeName,
                                                 Tr.calendarAllDay)
        return occurrence.location !== "" ? range + " · " + occurrence.location : range
    }

    implicitHeight: Math.max(20, lines.implicitHeight) + 12
    radius: 6
    color: hover.hovered ? hoverColor : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: occurrence.title
    Accessible.onPressAction: row.tapped()

    CalendarIcon {
        id: eventIcon
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        name: "event"
        size: 20
        color: row.theme.primary
    }
    Column {
        id: lines
        anchors.left: eventIcon.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "eventRowTitle"
            width: parent.width
            text: row.occurrence.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: Font.Medium
            color: row.theme.onSurface
        }
        Text {
            objectName: "eventDetail"
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            color: row.secondaryColor
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.tapped() }
}
