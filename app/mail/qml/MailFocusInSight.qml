import QtQuick
import QtQuick.Controls

// Keeps the control that takes the keyboard's focus inside `content` in
// sight in `flickable`, with 8 pixels around it (its top when it is taller
// than the view), when Tab or Shift+Tab moved it there. Text editors are
// left alone: they keep their caret in sight themselves.
//     MailFocusInSight { flickable: pageScroll; content: rows }
Item {
    id: follower

    property Flickable flickable: null
    property Item content: null

    visible: false

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() {
            const flick = follower.flickable
            const item = follower.Window.activeFocusItem
            if (flick === null || follower.content === null || item === null || (item as TextEdit) !== null)
                return
            // Only the keyboard's moves: focus that a page hands back as it
            // shows again, or a click, leaves the view where it is.
            const control = item as Control
            if (control !== null && control.focusReason !== Qt.TabFocusReason
                    && control.focusReason !== Qt.BacktabFocusReason)
                return
            let inside = item
            while (inside !== null && inside !== follower.content)
                inside = inside.parent
            if (inside === null)
                return
            const top = item.mapToItem(flick.contentItem, 0, 0).y - 8
            const bottom = top + item.height + 16
            if (top < flick.contentY)
                flick.contentY = Math.max(0, top)
            else if (bottom > flick.contentY + flick.height)
                flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, top, bottom - flick.height))
        }
    }
}
