pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// One or seven days side by side on a 24-hour axis: a header of day labels
// (tappable in the week view), a strip of all-day events, and a scrolling
// area where each timed event is a block placed by its start and end, with
// overlapping events packed side by side. A tap on an empty spot creates an
// event at that hour. Starts scrolled to 07:00.
Item {
    id: view

    property date firstDay
    property int dayCount: 7
    property string query: ""
    property string localeName: "en_US"
    property bool dayTappable: false
    property appTheme theme: AppThemes.lightTheme
    property color borderColor: "grey"
    property color secondaryColor: "grey"

    signal openEvent(var occurrence)
    signal createEvent(date start)
    signal showDay(date day)

    readonly property alias model: grid
    readonly property alias scroller: scroller
    readonly property real columnWidth: Math.max(0, (width - 64 - 16) / dayCount)
    readonly property int headerChoice: width > 0 && grid.days.length > 0
                                        ? grid.headerChoice(width, view.theme.fontFamily) : 0

    CalendarGridModel {
        id: grid
        objectName: "gridModel"
        firstDay: view.firstDay
        dayCount: view.dayCount
        query: view.query
        localeName: view.localeName
    }

    Column {
        anchors.fill: parent

        Row {
            id: header
            objectName: "gridHeader"
            height: grid.headerHeight(view.headerChoice)
            Item { width: 64; height: 1 }
            Repeater {
                model: grid.days
                Item {
                    id: headerCell
                    // A day: {date, weekday, monthDay, isToday, ...}.
                    required property var modelData
                    width: view.columnWidth
                    height: header.height
                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width, label.implicitWidth + 8)
                        height: label.implicitHeight + 8
                        radius: 4
                        color: headerTap.pressed ? Qt.rgba(view.theme.primary.r, view.theme.primary.g,
                                                           view.theme.primary.b, 0.12) : "transparent"
                        Text {
                            id: label
                            objectName: "dayLabel"
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, headerCell.width - 8)
                            text: view.headerChoice === 0 ? headerCell.modelData.monthDay
                                  : view.headerChoice === 1 ? headerCell.modelData.weekdayDay
                                  : headerCell.modelData.weekday + "\n" + headerCell.modelData.dayNumber
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.NoWrap
                            clip: true
                            font.pixelSize: 12
                            font.weight: headerCell.modelData.isToday ? Font.Bold : Font.Medium
                            color: view.theme.primary
                        }
                        TapHandler {
                            id: headerTap
                            enabled: view.dayTappable
                            onTapped: view.showDay(headerCell.modelData.date)
                        }
                        HoverHandler { enabled: view.dayTappable; cursorShape: Qt.PointingHandCursor }
                        Accessible.role: view.dayTappable ? Accessible.Button : Accessible.StaticText
                        Accessible.name: label.text
                    }
                }
            }
        }

        Item {
            id: allDayStrip
            objectName: "allDayStrip"
            visible: grid.hasAllDay
            width: view.width
            height: visible ? allDayRow.height + 4 + 1 : 0
            Rectangle { width: parent.width; height: 1; color: view.borderColor }
            Text {
                x: 0
                y: 3 + 1 + 2
                width: 64 - 6
                horizontalAlignment: Text.AlignRight
                text: Tr.calendarAllDay
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 11
                color: view.secondaryColor
            }
            Row {
                id: allDayRow
                x: 64
                y: 3
                Repeater {
                    model: grid.days
                    Column {
                        id: allDayCell
                        // A day: {date, allDay, blocks, ...}.
                        required property var modelData
                        width: view.columnWidth
                        leftPadding: 2
                        rightPadding: 2
                        Repeater {
                            model: allDayCell.modelData.allDay
                            CalendarEventChip {
                                // An all-day occurrence, a map from the grid model.
                                required property var modelData
                                width: allDayCell.width - 4
                                occurrence: modelData
                                day: allDayCell.modelData.date
                                fontSize: CalendarDisplay.fontSize(view.columnWidth)
                                localeName: view.localeName
                                theme: view.theme
                                onTapped: view.openEvent(modelData)
                            }
                        }
                    }
                }
            }
        }

        Rectangle { width: view.width; height: 1; color: view.borderColor }

        Flickable {
            id: scroller
            objectName: "gridScroller"
            width: view.width
            height: view.height - header.height - allDayStrip.height - 1
            clip: true
            contentWidth: width
            contentHeight: grid.dayHeight
            contentY: grid.initialScroll
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            // The columns stand at explicit places: a row would place new
            // columns only at its next layout pass, and a tap between the
            // columns' re-creation (the days come anew with each change of
            // the events) and that pass reached the last column on top.
            Item {
                width: 64 + grid.days.length * view.columnWidth
                height: grid.dayHeight

                Item {
                    width: 64
                    height: grid.dayHeight
                    Repeater {
                        model: 24
                        Text {
                            required property int index
                            objectName: "hourLabel"
                            y: index * 48 + 2
                            // (The parent is gone while the grid is torn down.)
                            anchors.right: parent ? parent.right : undefined
                            anchors.rightMargin: 8
                            text: CalendarDisplay.time(CalendarDisplay.atHour(view.firstDay, index), view.localeName)
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: CalendarDisplay.withAlpha(view.theme.onSurface, 160)
                        }
                    }
                }

                Repeater {
                    model: grid.days
                    Item {
                        id: column
                        // A day: {date, allDay, blocks, ...}.
                        required property var modelData
                        required property int index
                        objectName: "dayColumn"
                        x: 64 + column.index * view.columnWidth
                        width: view.columnWidth
                        height: grid.dayHeight
                        readonly property int fontSize: CalendarDisplay.fontSize(width)

                        Rectangle {
                            anchors.fill: parent
                            color: view.dayCount > 1 && column.modelData.isToday
                                   ? CalendarDisplay.todaySurface(view.theme) : "transparent"
                        }
                        Rectangle { width: 1; height: parent.height; color: view.borderColor }
                        Repeater {
                            model: 23
                            Rectangle {
                                required property int index
                                y: (index + 1) * 48
                                width: column.width
                                height: 1
                                color: view.borderColor
                            }
                        }
                        MouseArea {
                            objectName: "emptySpot"
                            anchors.fill: parent
                            onClicked: mouse => view.createEvent(grid.tapStart(column.index, mouse.y))
                        }
                        Repeater {
                            model: column.modelData.blocks
                            Rectangle {
                                id: block
                                // A block: {occurrence, top, height, column, columns}.
                                required property var modelData
                                readonly property calendarBlockLines lines: grid.blockLines(modelData.height, column.fontSize)
                                objectName: "eventBlock"
                                x: modelData.column * column.width / modelData.columns + 2
                                y: modelData.top + 1
                                width: column.width / modelData.columns - 4
                                height: modelData.height - 2
                                radius: 4
                                clip: true
                                color: CalendarDisplay.eventSurface(view.theme)
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData.occurrence.title
                                Accessible.onPressAction: view.openEvent(block.modelData.occurrence)

                                Column {
                                    x: 4
                                    y: 2
                                    width: block.width - 8
                                    Text {
                                        objectName: "blockTitle"
                                        width: parent.width
                                        text: block.modelData.occurrence.title
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        maximumLineCount: block.lines.titleLines
                                        elide: Text.ElideRight
                                        font.pixelSize: column.fontSize
                                        font.weight: Font.Medium
                                        color: view.theme.onSurface
                                    }
                                    Text {
                                        objectName: "blockRange"
                                        visible: block.lines.range
                                        width: parent.width
                                        text: CalendarDisplay.rangeLabel(block.modelData.occurrence, view.localeName,
                                                                         Tr.calendarAllDay)
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.pixelSize: Math.max(column.fontSize - 1, 11)
                                        font.weight: Font.Bold
                                        color: view.secondaryColor
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: view.openEvent(block.modelData.occurrence)
                                }
                            }
                        }
                    }
                }
                Item { width: 16; height: 1 }
            }
        }
    }
}
