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

    // The selection bar, made by the slot's component in its own context: the
    // dashboards' components are bound, and a Loader of Qt 6.4 cannot make a
    // bound component.
    Item {
        id: view
        objectName: "selectionSlotView"
        // The selection bar shown; null while none is published.
        property Item item: null
        readonly property Component builder: overlay.slot ? overlay.slot.builder : null
        anchors.fill: parent

        function rebuild() {
            if (view.item)
                view.item.destroy()
            view.item = view.builder ? view.builder.createObject(view) as Item : null
        }
        onBuilderChanged: view.rebuild()
        Component.onCompleted: view.rebuild()

        Binding { target: view.item; property: "width"; value: view.width; when: view.item !== null }
        Binding { target: view.item; property: "height"; value: view.height; when: view.item !== null }
    }
}
