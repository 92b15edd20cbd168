import QtQuick

// One settings row of the camera page: its height follows its animation
// (0 closed, 1 open) over 300 ms through an ease-in-cubic curve.
Item {
    id: row

    property bool open: false
    property real progress: 0
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    // Ease-in cubic.
    implicitHeight: holder.childrenRect.height * progress * progress * progress
    clip: true
    visible: progress > 0

    Behavior on progress { NumberAnimation { duration: 300 } }
    onOpenChanged: progress = open ? 1 : 0

    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
    }
}
