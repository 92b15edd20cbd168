pragma ComponentBehavior: Bound
import QtQuick
import Mervanta

// A dashboard's selection bar as the dashboards publish it: a component of a
// file whose components are bound.
QtObject {
    id: source

    property string barName: "boundSelectionBar"
    readonly property Component bar: Component {
        DashboardSelectionBar {
            objectName: source.barName
        }
    }
}
