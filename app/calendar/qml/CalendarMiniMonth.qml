pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// The sidebar's month: its title (a tap jumps to a date), arrows that move
// this month alone, one-letter weekdays and the days as circles, today
// filled and the focused day ringed.
Column {
    id: mini

    required property CalendarWorkspaceState workspace
    property appTheme theme: AppThemes.lightTheme

    signal jump()
    signal dayPicked(date date)

    spacing: 4

    Row {
        width: mini.width
        ToolButton {
            id: titleButton
            width: parent.width - 80
            height: 32
            Accessible.name: mini.workspace.visibleMonthTitle
            contentItem: Row {
                spacing: 2
                Text {
                    width: Math.min(implicitWidth, titleButton.width - 24)
                    anchors.verticalCenter: parent.verticalCenter
                    text: mini.workspace.visibleMonthTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: mini.theme.onSurface
                }
                CalendarIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_drop_down"
                    size: 18
                    color: mini.theme.onSurface
                }
            }
            onClicked: mini.jump()
        }
        CalendarIconButton {
            width: 40
            height: 32
            iconName: "chevron_left"
            iconSize: 20
            iconColor: mini.theme.onSurface
            tip: Tr.calendarPrevious
            onClicked: mini.workspace.shiftVisibleMonth(-1)
        }
        CalendarIconButton {
            width: 40
            height: 32
            iconName: "chevron_right"
            iconSize: 20
            iconColor: mini.theme.onSurface
            tip: Tr.calendarNext
            onClicked: mini.workspace.shiftVisibleMonth(1)
        }
    }
    Row {
        Repeater {
            model: mini.workspace.miniWeekdays
            Text {
                required property string modelData
                width: mini.width / 7
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: CalendarDisplay.withAlpha(mini.theme.onSurface, 160)
            }
        }
    }
    Grid {
        columns: 7
        Repeater {
            model: mini.workspace.miniCells
            Item {
                id: miniCell
                // A day cell: {date, day, isToday, selected}.
                required property var modelData
                width: mini.width / 7
                height: 32
                Rectangle {
                    id: dayCircle
                    objectName: "miniDay"
                    anchors.centerIn: parent
                    visible: miniCell.modelData.day > 0
                    width: 30
                    height: 30
                    radius: 15
                    color: miniCell.modelData.isToday ? mini.theme.primary : "transparent"
                    border.width: miniCell.modelData.selected && !miniCell.modelData.isToday ? 1 : 0
                    border.color: mini.theme.primary
                    Accessible.role: Accessible.Button
                    Accessible.name: String(miniCell.modelData.day)
                    Accessible.onPressAction: mini.dayPicked(miniCell.modelData.date)
                    // Tab reaches the day; Enter and Space pick it.
                    activeFocusOnTab: visible
                    Keys.onReturnPressed: mini.dayPicked(miniCell.modelData.date)
                    Keys.onEnterPressed: mini.dayPicked(miniCell.modelData.date)
                    Keys.onSpacePressed: mini.dayPicked(miniCell.modelData.date)
                    FocusRing {
                        cornerRadius: 15
                        shown: dayCircle.activeFocus
                    }
                    Text {
                        anchors.centerIn: parent
                        text: miniCell.modelData.day
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: miniCell.modelData.isToday || miniCell.modelData.selected
                                     ? Font.DemiBold : Font.Normal
                        color: miniCell.modelData.isToday ? mini.theme.onPrimary : mini.theme.onSurface
                    }
                    TapHandler { onTapped: mini.dayPicked(miniCell.modelData.date) }
                }
            }
        }
    }
}
