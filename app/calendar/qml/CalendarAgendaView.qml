pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// The days of one month from the focused date, each with its events; while
// searching only the days with a match, and an empty state when none has.
Item {
    id: view

    property date from
    property date to
    property string query: ""
    property string localeName: "en_US"
    property appTheme theme: AppThemes.lightTheme
    property color borderColor: "grey"
    property color secondaryColor: "grey"
    property color hoverColor: "transparent"

    signal openEvent(var occurrence)
    signal createEvent(date start)

    CalendarAgendaModel {
        id: agenda
        objectName: "agendaModel"
        from: view.from
        to: view.to
        query: view.query
        localeName: view.localeName
    }

    PaneEmptyState {
        objectName: "agendaEmpty"
        anchors.fill: parent
        visible: agenda.count === 0
        title: Tr.calendarNoEvents
        icon: ""
        CalendarIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.verticalCenter
            anchors.bottomMargin: 16
            name: "event_busy"
            size: 34
            color: view.secondaryColor
        }
    }

    ListView {
        id: list
        objectName: "agendaList"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 16
        topMargin: 8
        bottomMargin: 8
        visible: agenda.count > 0
        clip: true
        model: agenda
        reuseItems: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Column {
            id: dayItem
            required property date date
            required property string label
            required property bool isToday
            // The day's occurrences, a list of maps from the agenda model.
            required property var events
            required property int index

            width: list.width
            topPadding: 6
            bottomPadding: 6

            Rectangle {
                visible: dayItem.index > 0
                width: parent.width
                height: 1
                color: view.borderColor
            }
            Item {
                width: parent.width
                height: 30
                Text {
                    anchors.left: parent.left
                    anchors.right: add.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: dayItem.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: dayItem.isToday ? view.theme.primary : view.theme.onSurface
                }
                CalendarAddButton {
                    id: add
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    theme: view.theme
                    start: CalendarDisplay.atHour(dayItem.date, 9)
                    localeName: view.localeName
                    onClicked: view.createEvent(add.start)
                }
            }
            Text {
                visible: dayItem.events.length === 0
                topPadding: 4
                bottomPadding: 2
                text: Tr.calendarNoEvents
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: view.secondaryColor
            }
            Repeater {
                model: dayItem.events
                CalendarEventRow {
                    // An occurrence, a map from the agenda model.
                    required property var modelData
                    width: dayItem.width
                    occurrence: modelData
                    localeName: view.localeName
                    theme: view.theme
                    hoverColor: view.hoverColor
                    secondaryColor: view.secondaryColor
                    onTapped: view.openEvent(modelData)
                }
            }
        }
    }
}
