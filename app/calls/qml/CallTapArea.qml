import QtQuick

// Where a call control takes its clicks. The control's block slides while
// the controls of a video call show and hide, so a button can move under a
// pointer that is held on it: a press and a release at one point of the
// window (within the drag distance) are a click on the control that was
// pressed, wherever the control stands at the release.
MouseArea {
    id: area

    signal activated()

    property point pressedAt

    cursorShape: Qt.PointingHandCursor

    onPressed: mouse => { area.pressedAt = area.mapToItem(null, mouse.x, mouse.y) }
    onReleased: mouse => {
        const at = area.mapToItem(null, mouse.x, mouse.y)
        const limit = Qt.styleHints.startDragDistance
        if (Math.abs(at.x - area.pressedAt.x) <= limit && Math.abs(at.y - area.pressedAt.y) <= limit)
            area.activated()
    }
}
