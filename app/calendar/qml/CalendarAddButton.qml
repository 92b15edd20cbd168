pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// The small plus of month cells and agenda days: 26 × 26, a 16-pixel plus
// in the secondary text colour, tooltip "Add event".
CalendarIconButton {
    property appTheme theme: AppThemes.lightTheme

    implicitWidth: 26
    implicitHeight: 26
    widgetIcon: true
    iconName: "add"
    iconSize: 16
    iconColor: Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.6)
    tip: Tr.calendarAddEvent
}
