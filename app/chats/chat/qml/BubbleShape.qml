import QtQuick

// A bubble's surface: corner radius 8 except the bottom corner on the
// sender's side (bottom end for own messages, bottom start for received
// ones), with a 1 px border.
Item {
    id: shape

    property bool outgoing: false
    property color fillColor: "white"
    property color borderColor: "transparent"
    readonly property bool squareRight: outgoing === (Application.layoutDirection === Qt.LeftToRight)

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: shape.fillColor
        border.color: shape.borderColor
        border.width: 1
    }
    // The square corner: its patch and the two border pieces.
    Rectangle {
        width: 8; height: 8
        anchors.bottom: parent.bottom
        anchors.right: shape.squareRight ? parent.right : undefined
        anchors.left: shape.squareRight ? undefined : parent.left
        color: shape.fillColor
        Rectangle {
            width: 1; height: parent.height
            anchors.right: shape.squareRight ? parent.right : undefined
            anchors.left: shape.squareRight ? undefined : parent.left
            color: shape.borderColor
        }
        Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: shape.borderColor }
    }
}
