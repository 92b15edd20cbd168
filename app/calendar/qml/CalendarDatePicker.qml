pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// Our date picker: a month with arrows, weekday names in the locale's
// order and the days; days outside [first, last] cannot be picked.
// `picked(date)` on a tap; closing it otherwise picks nothing.
Popup {
    id: picker

    property date current: new Date()
    property date first: new Date(1976, 0, 1)
    property date last: new Date(2076, 0, 1)
    property string localeName: "en_US"
    property appTheme theme: AppThemes.lightTheme
    property int shownYear: current.getFullYear()
    property int shownMonth: current.getMonth()

    signal picked(date date)

    function openAt(date, firstDate, lastDate) {
        current = date
        first = firstDate
        last = lastDate
        shownYear = date.getFullYear()
        shownMonth = date.getMonth()
        open()
    }
    function moveMonth(step) {
        const d = new Date(shownYear, shownMonth + step, 1)
        if (d < new Date(first.getFullYear(), first.getMonth(), 1) || d > last)
            return
        shownYear = d.getFullYear()
        shownMonth = d.getMonth()
    }

    objectName: "calendarDatePicker"
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    anchors.centerIn: Overlay.overlay
    padding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 8; color: picker.theme.surface; border.color: picker.theme.divider }

    Column {
        spacing: 4
        width: 7 * 40

        Row {
            width: parent.width
            CalendarIconButton {
                iconName: "chevron_left"
                iconColor: picker.theme.onSurface
                tip: Tr.calendarPrevious
                onClicked: picker.moveMonth(-1)
            }
            Text {
                width: parent.width - 80
                height: 40
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: CalendarDisplay.format(new Date(picker.shownYear, picker.shownMonth, 1), "yMMMM",
                                             picker.localeName)
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: picker.theme.onSurface
            }
            CalendarIconButton {
                iconName: "chevron_right"
                iconColor: picker.theme.onSurface
                tip: Tr.calendarNext
                onClicked: picker.moveMonth(1)
            }
        }
        Row {
            Repeater {
                model: CalendarDisplay.weekdayNames(picker.localeName)
                Text {
                    required property string modelData
                    width: 40
                    text: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12
                    color: picker.theme.onSurface
                }
            }
        }
        Grid {
            objectName: "pickerDays"
            columns: 7
            Repeater {
                model: CalendarDisplay.monthDays(picker.shownYear, picker.shownMonth, picker.localeName)
                Item {
                    id: day
                    // A day cell: {date, day, inMonth}.
                    required property var modelData
                    readonly property bool allowed: modelData.date >= picker.first && modelData.date <= picker.last
                    readonly property bool chosen: CalendarDisplay.sameDay(modelData.date, picker.current)
                    width: 40
                    height: 36
                    Rectangle {
                        objectName: "pickerDay"
                        anchors.centerIn: parent
                        width: 34
                        height: 34
                        radius: 17
                        opacity: day.modelData.inMonth ? 1 : 0.35
                        color: day.chosen ? picker.theme.primary : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: String(day.modelData.day)
                        Text {
                            anchors.centerIn: parent
                            text: day.modelData.day
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: day.chosen ? picker.theme.onPrimary
                                              : (day.allowed ? picker.theme.onSurface : picker.theme.hint)
                        }
                        // Takes the press, so that the tap ends here: the
                        // views behind the picker (the month grid) get none
                        // of it.
                        MouseArea {
                            anchors.fill: parent
                            enabled: day.allowed
                            onClicked: {
                                picker.picked(day.modelData.date)
                                picker.close()
                            }
                        }
                    }
                }
            }
        }
    }
}
