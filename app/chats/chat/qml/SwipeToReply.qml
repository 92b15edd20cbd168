import QtQuick

// Wraps a message row. A sideways drag over a message does nothing: the row
// stays in place and no reply starts (replies start from the selection's
// reply action). Taps, double taps, long presses and secondary clicks reach
// the row unchanged. `excludedBottom` is the height of the reaction strip,
// which a swipe must not start from.
Item {
    id: swipe

    default property alias content: holder.data
    property real excludedBottom: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "swipe-to-reply-content"
        width: swipe.width
        height: childrenRect.height
    }
}
