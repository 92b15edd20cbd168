import QtQuick

// A bubble's surface: corner radius 8 except the bottom corner on the
// sender's side (bottom end for own messages, bottom start for received
// ones), with a 1 px border. The fills and borders are mostly translucent,
// so no pixel is painted twice: the rounded rectangle is drawn in two
// clipped pieces that leave out the square corner's 8 × 8 patch, and the
// patch draws its own fill and border.
Item {
    id: shape

    property bool outgoing: false
    property color fillColor: "white"
    property color borderColor: "transparent"
    readonly property bool squareRight: outgoing === (Application.layoutDirection === Qt.LeftToRight)
    readonly property int corner: 8

    // Above the patch's band.
    Item {
        width: shape.width
        height: Math.max(0, shape.height - shape.corner)
        clip: true
        Rectangle {
            width: shape.width
            height: shape.height
            radius: shape.corner
            color: shape.fillColor
            border.color: shape.borderColor
            border.width: 1
        }
    }
    // The band beside the patch.
    Item {
        id: band
        x: shape.squareRight ? 0 : shape.corner
        y: Math.max(0, shape.height - shape.corner)
        width: Math.max(0, shape.width - shape.corner)
        height: Math.min(shape.corner, shape.height)
        clip: true
        Rectangle {
            x: -band.x
            y: -band.y
            width: shape.width
            height: shape.height
            radius: shape.corner
            color: shape.fillColor
            border.color: shape.borderColor
            border.width: 1
        }
    }
    // The square corner: its fill, its side border (full height) and its
    // bottom border (beside the side's).
    Item {
        id: patch
        x: shape.squareRight ? shape.width - width : 0
        y: shape.height - height
        width: Math.min(shape.corner, shape.width)
        height: Math.min(shape.corner, shape.height)

        Rectangle {
            x: shape.squareRight ? 0 : 1
            width: patch.width - 1
            height: patch.height - 1
            color: shape.fillColor
        }
        Rectangle {
            x: shape.squareRight ? patch.width - 1 : 0
            width: 1
            height: patch.height
            color: shape.borderColor
        }
        Rectangle {
            x: shape.squareRight ? 0 : 1
            y: patch.height - 1
            width: patch.width - 1
            height: 1
            color: shape.borderColor
        }
    }
}
