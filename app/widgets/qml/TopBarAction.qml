import QtQml

// One action of a TopBar: an icon button in the bar (showAsIcon) or an entry
// of its overflow menu, labelled `label` (also the tooltip); `triggered` is
// its tap. The icon is a vector icon of the asset table (`svgIcon`, the
// action's vector-icon form, drawn in the requested colour and size) or one
// of the widgets' line icons (`icon`, see WidgetIcon); `svgIcon` wins.
// An action that is not `shown` is left out.
QtObject {
    property string label: ""
    property string icon: ""
    property string svgIcon: ""
    property bool showAsIcon: true
    property bool shown: true

    signal triggered()
}
