import QtQuick
import QtQuick.Controls
import Mervanta

// Shows one navigator's pages. The items are made here, one per route page,
// so pages that stay on the navigator keep their state whatever changes
// around them; the lock page comes and goes without a transition. The stack
// owns the items it makes: they go with it, so none outlives the view that
// showed it (still following the router with its view's ids gone).
StackView {
    id: stack

    required property AppNavigator navigator
    // The pages' items by route page (a JS Map).
    property var itemsByPage: new Map()

    function itemFor(page) {
        let item = itemsByPage.get(page)
        if (item)
            return item
        const url = page.error !== "" ? Qt.resolvedUrl("ErrorPlaceholder.qml") : page.page
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready)
            console.error(component.errorString())
        // Hidden until the stack shows it: a page made for a place under
        // the top (a route opened with its parents) would otherwise show
        // through the page on top, take the focus and tell assistive
        // technology that it shows.
        item = component.createObject(stack, { route: page, visible: false })
        itemsByPage.set(page, item)
        return item
    }

    function sync() {
        const pages = Array.from(navigator.pages)
        const wanted = pages.map(page => itemFor(page))
        const current = []
        for (let i = 0; i < stack.depth; ++i)
            current.push(stack.get(i, StackView.DontLoad))
        const samePrefix = (shorter, longer) => shorter.every((item, i) => item === longer[i])
        if (wanted.length === 0) {
            stack.clear(StackView.Immediate)
        } else if (current.length === 0) {
            stack.push(wanted, {}, StackView.Immediate)
        } else if (wanted.length === current.length + 1 && samePrefix(current, wanted)) {
            const page = pages[pages.length - 1]
            stack.push(wanted[wanted.length - 1], {}, page.isLockPage ? StackView.Immediate : StackView.PushTransition)
        } else if (wanted.length === current.length - 1 && samePrefix(wanted, current)) {
            const leaving = current[current.length - 1].route
            stack.pop(leaving && leaving.isLockPage ? StackView.Immediate : StackView.PopTransition)
        } else if (wanted.length !== current.length || !samePrefix(wanted, current)) {
            stack.replace(null, wanted, {}, StackView.Immediate)
        }
        release()
    }

    // Items of pages that left the navigator go once no transition shows them.
    function release() {
        if (stack.busy)
            return
        const pages = Array.from(navigator.pages)
        for (const [page, item] of Array.from(itemsByPage.entries())) {
            if (pages.indexOf(page) >= 0)
                continue
            itemsByPage.delete(page)
            ItemTeardown.hideAll(item)
            item.destroy()
            navigator.release(page)
        }
    }

    // The keyboard focus left on something that no longer shows (a page
    // popped, covered or in a branch hidden, the lock page gone), or on the
    // page in front itself rather than a control of it (a page just pushed),
    // moves to that page's control that had it last, else its first control.
    function settleFocus() {
        const page = stack.currentItem
        const window = stack.Window.window
        if (!page || !window || !stack.visible || stack.busy)
            return
        const focused = window.activeFocusItem
        if (focused && focused !== window.contentItem && focused !== stack && focused !== page && focused.visible)
            return
        page.forceActiveFocus()
        const now = window.activeFocusItem
        if (now && now !== page && now.visible)
            return
        const first = stack.firstControl(page)
        if (first)
            first.forceActiveFocus()
    }

    // The first control in `item` that Tab stops at, in the items' order.
    function firstControl(item: Item): Item {
        const children = item ? item.children : []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (!child || !child.visible || !child.enabled)
                continue
            if (child.activeFocusOnTab)
                return child
            const inner = stack.firstControl(child)
            if (inner)
                return inner
        }
        return null
    }

    // After the frame's changes. Qt.callLater is called through a name:
    // the linter of Qt 6.4 takes it for a property.
    function settleFocusLater() {
        const later = Qt.callLater
        later(stack.settleFocus)
    }

    onBusyChanged: {
        release()
        if (!busy)
            stack.settleFocusLater()
    }
    onCurrentItemChanged: stack.settleFocusLater()
    // Shown again (its branch in front again).
    onVisibleChanged: if (visible) stack.settleFocusLater()

    Connections {
        target: stack.navigator
        function onPagesChanged() { stack.sync() }
    }

    Component.onCompleted: {
        navigator.hasView = true
        sync()
    }
    Component.onDestruction: navigator.hasView = false
}
