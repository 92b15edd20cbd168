pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// The weeks that cover the focused month: a weekday row and a grid of day
// cells, each listing the events that fit and a "+N more" row for the rest.
// Rows share the height, or are 84 high and scroll when that is too little.
Item {
    id: view

    property date focusedDate
    property string query: ""
    property string localeName: "en_US"
    property appTheme theme: AppThemes.lightTheme
    property color borderColor: "grey"
    property color secondaryColor: "grey"

    signal openEvent(var occurrence)
    signal createEvent(date start)
    signal showDay(date day)

    readonly property calendarMonthGeometry geometry: month.geometry(month.weeks, height)
    readonly property real cellWidth: (width - geometry.gap) / 7

    CalendarMonthModel {
        id: month
        objectName: "monthModel"
        focusedDate: view.focusedDate
        query: view.query
        localeName: view.localeName
    }

    Row {
        id: weekdayRow
        width: view.width - view.geometry.gap
        height: 32.1
        Repeater {
            model: month.weekdays
            Text {
                required property string modelData
                width: view.cellWidth
                height: weekdayRow.height
                text: modelData
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: view.theme.onSurface
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "monthScroller"
        anchors.top: weekdayRow.bottom
        anchors.bottom: parent.bottom
        width: view.width
        clip: true
        interactive: view.geometry.scrolling
        contentWidth: width
        contentHeight: month.weeks * view.geometry.rowHeight
        ScrollBar.vertical: ScrollBar { policy: view.geometry.scrolling ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Grid {
            id: grid
            columns: 7
            width: view.width - view.geometry.gap
            Repeater {
                model: month
                delegate: Rectangle {
                    id: cell

                    required property date date
                    required property int dayNumber
                    required property bool isToday
                    required property bool inMonth
                    // The day's occurrences, a list of maps from the month model.
                    required property var events
                    required property int eventCount
                    readonly property calendarCellFit fit: month.cellFit(eventCount, body.height)

                    objectName: "monthCell"
                    width: view.cellWidth
                    height: view.geometry.rowHeight
                    color: isToday ? CalendarDisplay.todaySurface(view.theme)
                                   : (inMonth ? "transparent" : CalendarDisplay.outsideSurface(view.theme))
                    border.width: 0

                    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: view.borderColor }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: view.borderColor }
                    Rectangle {
                        anchors.fill: parent
                        visible: cellHover.hovered
                        color: Qt.rgba(view.theme.onSurface.r, view.theme.onSurface.g, view.theme.onSurface.b, 0.04)
                    }
                    HoverHandler { id: cellHover }
                    TapHandler { onTapped: view.showDay(cell.date) }

                    Item {
                        id: topLine
                        x: 2
                        y: 2
                        width: parent.width - 4
                        height: Math.max(dayText.implicitHeight + 6, addButton.visible ? 26 : 0)
                        Text {
                            id: dayText
                            x: 4
                            y: 3
                            text: cell.dayNumber
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: cell.isToday ? Font.Bold : Font.Normal
                            color: cell.isToday ? view.theme.primary
                                                : (cell.inMonth ? view.theme.onSurface : view.secondaryColor)
                        }
                        CalendarAddButton {
                            id: addButton
                            anchors.right: parent.right
                            visible: cell.width >= 60
                            theme: view.theme
                            start: CalendarDisplay.atHour(cell.date, 9)
                            localeName: view.localeName
                            onClicked: view.createEvent(addButton.start)
                        }
                    }
                    Item {
                        id: body
                        objectName: "cellBody"
                        x: 2
                        anchors.top: topLine.bottom
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 2
                        width: parent.width - 4
                        clip: true
                        Column {
                            width: parent.width
                            Repeater {
                                model: cell.events.slice(0, cell.fit.shown)
                                CalendarEventChip {
                                    // An occurrence, a map from the month model.
                                    required property var modelData
                                    width: body.width
                                    occurrence: modelData
                                    day: cell.date
                                    timeAllowed: body.width >= 110
                                    fontSize: CalendarDisplay.fontSize(body.width)
                                    localeName: view.localeName
                                    theme: view.theme
                                    onTapped: view.openEvent(modelData)
                                }
                            }
                            Rectangle {
                                objectName: "moreRow"
                                visible: cell.fit.more > 0
                                width: body.width
                                height: 20
                                radius: 3
                                color: "transparent"
                                Text {
                                    anchors.fill: parent
                                    anchors.leftMargin: 4
                                    anchors.rightMargin: 4
                                    verticalAlignment: Text.AlignVCenter
                                    text: Tr.calendarMoreEvents(cell.fit.more)
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: view.theme.primary
                                }
                                TapHandler { onTapped: view.showDay(cell.date) }
                            }
                        }
                    }
                }
            }
        }
        // Top and left border lines of the grid.
        Rectangle { width: grid.width; height: 1; color: view.borderColor }
        Rectangle { width: 1; height: grid.height; color: view.borderColor }
    }
}
