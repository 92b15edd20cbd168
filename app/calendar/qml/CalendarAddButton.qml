pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// The small plus of month cells and agenda days: 26 × 26, a 16-pixel plus
// in the secondary text colour, tooltip "Add event". A screen reader hears
// the tooltip with the day and hour the new event starts at (`start`), so
// that the pluses of a month tell one another apart.
CalendarIconButton {
    id: add

    property appTheme theme: AppThemes.lightTheme
    property date start
    property string localeName: "en_US"

    implicitWidth: 26
    implicitHeight: 26
    widgetIcon: true
    iconName: "add"
    iconSize: 16
    iconColor: Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.6)
    tip: Tr.calendarAddEvent
    Accessible.name: add.tip + ", " + CalendarDisplay.format(add.start, "yMMMMEEEEdjm", add.localeName)
}
