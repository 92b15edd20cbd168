import QtQuick

// One button of a DashboardSelectionBar: an icon (`svgIcon`, a vector icon
// of the asset table, or `icon`, one of the widgets' line icons), its label
// and its colour (the bar's default when transparent). An action that is
// not `enabled` is drawn dimmed and ignores taps.
QtObject {
    property string icon: ""
    property string svgIcon: ""
    property string label: ""
    property bool enabled: true
    property color colour: "transparent"

    signal triggered()
}
