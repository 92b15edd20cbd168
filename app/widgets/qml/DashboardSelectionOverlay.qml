import QtQuick
import Mervanta

// Its child (the navigation bar) and, while a selection is published, the
// selection bar that the slot's component makes, filling exactly the
// child's area; the child stays alive under it.
Item {
    id: overlay

    property DashboardSelectionSlot slot: null
    default property alias child: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    Loader {
        objectName: "selectionSlotView"
        anchors.fill: parent
        active: overlay.slot !== null && overlay.slot.builder !== null
        sourceComponent: overlay.slot ? overlay.slot.builder : null
    }
}
