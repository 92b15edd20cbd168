pragma ComponentBehavior: Bound

import QtQuick
import Mervanta
import Mervanta.Calendar

// An event in a month cell or the all-day strip: its start time (when time
// is allowed, it is not all day and it starts on the chip's day) and its
// title on one line, 20 high on the event surface; 22 with the gap below.
Item {
    id: chip

    // The occurrence, a map from the calendar's models (title, start, allDay, ...).
    required property var occurrence
    required property date day
    property bool timeAllowed: true
    property int fontSize: 12
    property string localeName: "en_US"
    property appTheme theme: AppThemes.lightTheme

    signal tapped()

    readonly property bool showsTime: timeAllowed && !occurrence.allDay
                                      && CalendarDisplay.sameDay(occurrence.start, day)

    implicitHeight: 22
    Accessible.role: Accessible.Button
    Accessible.name: occurrence.title
    Accessible.onPressAction: chip.tapped()

    Rectangle {
        width: parent.width
        height: 20
        radius: 3
        color: CalendarDisplay.eventSurface(chip.theme)

        Row {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 0

            Text {
                id: timeText
                visible: chip.showsTime
                anchors.verticalCenter: parent.verticalCenter
                text: chip.showsTime ? CalendarDisplay.time(chip.occurrence.start, chip.localeName) : ""
                textFormat: Text.PlainText
                font.pixelSize: chip.fontSize
                font.weight: Font.Bold
                color: chip.theme.onSurface
            }
            Item { visible: chip.showsTime; width: 6; height: 1 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (chip.showsTime ? timeText.width + 6 : 0)
                text: chip.occurrence.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: chip.fontSize
                color: chip.theme.onSurface
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.tapped()
        }
    }
}
