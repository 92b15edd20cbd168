import QtQuick

// A light that runs over its child every three seconds: `colour` passes
// from grey to white and back over the middle of the cycle (15 to 75 %);
// the child draws its text in it.
Item {
    id: shimmer

    default property alias content: holder.data
    property color restColour: "grey"
    property int cycle: 3000
    property real phase: 0
    readonly property color colour: Qt.tint(restColour, Qt.rgba(1, 1, 1, level(0.15, 0.75)))

    // How white the colour is at the current phase, over its part of the cycle.
    function level(from, to) {
        if (shimmer.phase < from || shimmer.phase > to)
            return 0
        const t = (shimmer.phase - from) / (to - from)
        return t < 0.5 ? t * 2 : (1 - t) * 2
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    NumberAnimation {
        target: shimmer; property: "phase"
        from: 0; to: 1
        duration: shimmer.cycle
        loops: Animation.Infinite
        running: shimmer.visible
    }
}
