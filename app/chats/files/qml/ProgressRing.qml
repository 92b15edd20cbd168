import QtQuick

// A determinate ring at `fraction` (0 to 1) on a transparent track.
Canvas {
    id: ring

    property real fraction: 0
    property real size: 20
    property real stroke: 2
    property color colour: "black"

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    onFractionChanged: requestPaint()
    onColourChanged: requestPaint()
    onPaint: {
        const context = getContext("2d")
        context.reset()
        context.lineWidth = ring.stroke
        context.strokeStyle = ring.colour
        context.beginPath()
        const radius = (ring.size - ring.stroke) / 2
        context.arc(ring.size / 2, ring.size / 2, radius, -Math.PI / 2,
                    -Math.PI / 2 + 2 * Math.PI * Math.max(0, Math.min(1, ring.fraction)))
        context.stroke()
    }
}
