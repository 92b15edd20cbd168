import QtQuick
import QtQuick.Controls

// Keeps a viewer page's keys with the page: it takes the focus once the
// first frame is shown, and takes it back when a dialog over it closes (the
// export confirmation, for one). A closing popup leaves the focus with the
// window's content item, where Escape would reach no viewer. An open popup
// keeps the keys; the focus passes through the content item also on its way
// into an opening one, so the page looks again once that move is over.
QtObject {
    id: keeper

    required property Item page

    function take() {
        if (keeper.inPopup() || !keeper.page.visible || !keeper.page.enabled)
            return
        keeper.page.forceActiveFocus()
    }

    // Whether the window's keys are with an open popup (popups live in the
    // window's overlay).
    function inPopup() {
        const window = keeper.page.Window.window
        const overlay = keeper.page.Overlay.overlay
        for (let item = window ? window.activeFocusItem : null; item !== null; item = item.parent) {
            if (item === overlay)
                return true
        }
        return false
    }

    function leftWithTheWindow() {
        const window = keeper.page.Window.window
        return window !== null && window.activeFocusItem === window.contentItem
    }

    readonly property Timer afterFirstFrame: Timer {
        interval: 0
        running: true
        onTriggered: keeper.take()
    }

    readonly property Timer settled: Timer {
        interval: 0
        onTriggered: if (keeper.leftWithTheWindow()) keeper.take()
    }

    readonly property Connections focusReturns: Connections {
        target: keeper.page.Window.window
        function onActiveFocusItemChanged() {
            if (keeper.leftWithTheWindow())
                keeper.settled.restart()
        }
    }
}
