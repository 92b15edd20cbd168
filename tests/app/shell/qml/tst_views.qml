import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Mervanta
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1280
    height: 800

    // Pages a test watches go: object properties become null once the
    // object is deleted.
    property Item watchedShell: null
    property Item watchedBranchPage: null

    // A dialog in the window's overlay, as the file dialog and the dialogs
    // parented to the overlay stand.
    Component {
        id: overlayDialog
        Dialog {
            parent: Overlay.overlay
            standardButtons: Dialog.Cancel
        }
    }

    TestCase {
        id: views
        name: "Views"
        when: windowShown

        readonly property AppRouter router: EngineContext.router

        function createApp() {
            const component = Qt.createComponent("qrc:/Mervanta/Shell/qml/RootView.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root)
        }

        // The page item the root stack shows on top.
        function topItem(app) {
            const stack = findChild(app, "rootStack")
            verify(stack !== null)
            return stack.currentItem
        }

        // Any warning the views print fails the test that caused it.
        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function cleanup() {
            testHost.setHostActive(true)
            testHost.setPin("")
        }

        function test_splashGoesToTheTerms() {
            const app = createApp()
            router.go("/")
            compare(router.location, "/splash")
            tryCompare(router, "location", "/licensing", 3000)
            tryVerify(() => topItem(app) && topItem(app).route && topItem(app).route.name === "/licensing")
        }

        function test_shellBranchesAndPages() {
            const app = createApp()
            router.go("/conversations/" + testHost.uid())
            tryVerify(() => topItem(app) && topItem(app).route.page.toString().endsWith("ResponsiveShellPage.qml"))
            router.goBranch(2)
            router.push("/settings/about")
            compare(router.location, "/settings/about")
            router.goBranch(0)
            compare(router.location, "/conversations/" + testHost.uid())
            wait(50)
        }

        // A root view that goes takes the pages it made with it: none is left
        // behind following the router (its bindings would read a torn-down
        // view's ids and print errors) or waiting for the garbage collector.
        function test_pagesGoWithTheirView() {
            const component = Qt.createComponent("qrc:/Mervanta/Shell/qml/RootView.qml")
            verify(component.status === Component.Ready, component.errorString())
            const app = component.createObject(root)
            router.go("/contacts")
            tryVerify(() => topItem(app) && topItem(app).objectName === "responsiveShell")
            tryCompare(findChild(app, "rootStack"), "busy", false)
            root.watchedShell = topItem(app)
            root.watchedBranchPage = findChild(root.watchedShell, "contactDashboard")
            verify(root.watchedBranchPage !== null)
            app.destroy()
            tryVerify(() => root.watchedShell === null && root.watchedBranchPage === null, 2000,
                      "the shell page outlived its view")
            router.goBranch(0)
            router.go("/licensing")
            wait(50)
        }

        function test_brokenRouteShowsTheErrorPlaceholder() {
            const app = createApp()
            router.go("/licensing")
            router.push("/sign-up-email")
            tryVerify(() => topItem(app) && topItem(app).route && topItem(app).route.error !== "")
            verify(topItem(app) instanceof Rectangle)
        }

        // The camera with a contact that is no identifier opens nothing: the
        // page below stays on top.
        function test_badContactLeavesThePageBelow() {
            const app = createApp()
            router.go("/licensing")
            tryVerify(() => topItem(app) && topItem(app).route && topItem(app).route.location === "/licensing")
            const below = topItem(app)
            router.push("/camera/not-an-id")
            compare(router.location, "/licensing")
            verify(topItem(app) === below)
        }

        function test_lockPageIgnoresEscape() {
            const app = createApp()
            router.go("/licensing")
            router.push("/pin-lock")
            tryVerify(() => topItem(app) && topItem(app).route.isLockPage)
            keyClick(Qt.Key_Escape)
            verify(topItem(app).route.isLockPage)
            topItem(app).route.unlock()
            tryVerify(() => topItem(app) && topItem(app).route.name === "/licensing")
        }

        // Whether a control of `page` that shows has the keyboard focus.
        function focusIn(page) {
            const focused = root.Window.activeFocusItem
            if (!focused || !focused.visible || focused === page)
                return false
            for (let item = focused; item; item = item.parent) {
                if (item === page)
                    return true
            }
            return false
        }

        // The page in front has the keyboard focus on a control that shows:
        // a page opened, the lock page over it, and the page below again once
        // unlocked; the covered page keeps none.
        function test_focusFollowsThePageInFront() {
            const app = createApp()
            router.go("/licensing")
            tryVerify(() => topItem(app) && topItem(app).route && topItem(app).route.location === "/licensing")
            const page = topItem(app)
            tryVerify(() => focusIn(page), 5000, "no control of the opened page has the focus")
            router.push("/pin-lock")
            tryVerify(() => topItem(app) && topItem(app).route.isLockPage)
            const lock = topItem(app)
            tryVerify(() => focusIn(lock), 5000, "no control of the lock page has the focus")
            verify(!focusIn(page))
            lock.route.unlock()
            tryVerify(() => topItem(app) === page)
            tryVerify(() => focusIn(page), 5000, "no control of the page has the focus after unlocking")
        }

        function test_blurWhileAwayWithPin() {
            const app = createApp()
            router.go("/licensing")
            testHost.setPin("hash")
            testHost.setHostActive(false)
            tryVerify(() => findChild(app, "blurOverlay") !== null)
            testHost.setHostActive(true)
            tryVerify(() => findChild(app, "blurOverlay") === null)
        }

        // A popup in the window's overlay takes the theme's accent (not
        // the style's default pink) and its light or dark look.
        function test_overlayPopupsTakeTheTheme() {
            createApp()
            const dialog = createTemporaryObject(overlayDialog, root)
            dialog.open()
            tryVerify(() => dialog.opened)
            verify(Qt.colorEqual(dialog.Material.accent, Theme.primary), dialog.Material.accent)
            compare(dialog.Material.theme, Material.Light)
            testHost.setDark(true)
            verify(Qt.colorEqual(dialog.Material.accent, Theme.primary))
            compare(dialog.Material.theme, Material.Dark)
            testHost.setDark(false)
            dialog.close()
            wait(250)
        }

        // The relative luminance of a colour over `below` (its alpha laid on).
        function luminance(colour, below) {
            const lay = (c, b) => c * colour.a + b * (1 - colour.a)
            const linear = c => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
            return 0.2126 * linear(lay(colour.r, below.r)) + 0.7152 * linear(lay(colour.g, below.g))
                    + 0.0722 * linear(lay(colour.b, below.b))
        }

        // In the dark theme the language dialog lists every language, and
        // each row shows its label readably on the dialog's surface: the
        // label's colour contrasts with it, and its letters are drawn.
        function test_darkLanguageDialogShowsReadableRows() {
            const app = createApp()
            testHost.setDark(true)
            try {
                router.go("/settings")
                let page = null
                tryVerify(() => (page = findChild(app, "settingsPage")) !== null && page.visible)
                const dialog = page.languageDialog
                dialog.open()
                tryVerify(() => dialog.opened)
                compare(dialog.Material.theme, Material.Dark)
                const list = findChild(dialog.contentItem, "choiceList")
                verify(dialog.choices.length > 30, dialog.choices.length)
                tryCompare(list, "count", dialog.choices.length)
                waitForRendering(list)
                const surface = dialog.background.color
                verify(luminance(surface, surface) < 0.1, "the dialog is not dark: " + surface)
                const window = grabImage(root)
                let rows = 0
                for (let i = 0; i < 8 && list.itemAtIndex(i) !== null; ++i) {
                    const choice = list.itemAtIndex(i)
                    if (choice.y + choice.height > list.contentY + list.height)
                        break
                    ++rows
                    verify(choice.visible && choice.height > 0, "row " + i)
                    verify(choice.text !== "", "row " + i)
                    const label = choice.contentItem
                    const ink = luminance(label.color, surface)
                    const ratio = (Math.max(ink, luminance(surface, surface)) + 0.05)
                            / (Math.min(ink, luminance(surface, surface)) + 0.05)
                    verify(ratio >= 4.5, "row " + i + " (" + choice.text + "): " + label.color + " on " + surface)
                    // Letters drawn: pixels of the label's box in the window
                    // that stand out from the surface.
                    const box = label.mapToItem(root, 0, 0, label.width, label.height)
                    let drawn = 0
                    for (let y = Math.ceil(box.y); y < Math.floor(box.y + box.height); ++y) {
                        for (let x = Math.ceil(box.x); x < Math.floor(box.x + box.width); ++x) {
                            if (Math.abs(luminance(window.pixel(x, y), surface) - luminance(surface, surface)) > 0.2)
                                ++drawn
                        }
                    }
                    verify(drawn > 20, "row " + i + " (" + choice.text + ") shows " + drawn + " light pixels")
                }
                compare(rows, 8)
                dialog.close()
                tryVerify(() => !dialog.visible)
            } finally {
                testHost.setDark(false)
            }
        }

        // The sign-up choice's e-mail and anonymous buttons over the dark
        // picture: their text reads as the catalogue writes it, and its
        // letters are drawn light on the button's translucent fill.
        function test_signUpChoiceButtonsReadable_data() {
            return [
                { tag: "e-mail", name: "registerWithEmail", text: "Register with E-mail" },
                { tag: "anonymous", name: "registerAnonymously", text: "Register Anonymously" },
            ]
        }
        function test_signUpChoiceButtonsReadable(data) {
            const app = createApp()
            router.go("/licensing")
            router.push("/sign-up-choice")
            let button = null
            tryVerify(() => (button = visibleNamed(topItem(app), data.name)) !== null)
            tryCompare(findChild(app, "rootStack"), "busy", false)
            const label = button.contentItem
            compare(label.text, data.text)
            verify(label.font.capitalization !== Font.AllUppercase)
            waitForRendering(button)
            const window = grabImage(root)
            const box = button.mapToItem(root, 0, 0, button.width, button.height)
            const fill = window.pixel(Math.round(box.x + 6), Math.round(box.y + box.height / 2))
            const fillLight = luminance(fill, fill)
            const ink = luminance(label.color, fill)
            verify((Math.max(ink, fillLight) + 0.05) / (Math.min(ink, fillLight) + 0.05) >= 4.5,
                   label.color + " on " + fill)
            const text = label.mapToItem(root, 0, 0, label.width, label.height)
            let light = 0
            for (let y = Math.ceil(text.y); y < Math.floor(text.y + text.height); ++y) {
                for (let x = Math.ceil(text.x); x < Math.floor(text.x + text.width); ++x) {
                    const pixel = window.pixel(x, y)
                    if (luminance(pixel, pixel) > fillLight + 0.4)
                        ++light
                }
            }
            verify(light > 50, light + " light pixels in the text")
        }

        // A dialog in the window's overlay follows the language's direction
        // as the pages do: in Arabic each radio of the language list stands
        // at the start (the right) of its label and the scroll bar at the
        // left edge, clear of the labels; in English the other way round.
        function test_languageDialogFollowsTheDirection_data() {
            return [
                { tag: "English", rightToLeft: false },
                { tag: "Arabic", rightToLeft: true },
            ]
        }
        function test_languageDialogFollowsTheDirection(data) {
            const app = createApp()
            testHost.setRightToLeft(data.rightToLeft)
            try {
                router.go("/settings")
                let page = null
                tryVerify(() => (page = findChild(app, "settingsPage")) !== null && page.visible)
                const dialog = page.languageDialog
                dialog.open()
                tryVerify(() => dialog.opened)
                const list = findChild(dialog.contentItem, "choiceList")
                // Opened at the chosen language: back to the top.
                list.positionViewAtIndex(1, ListView.Contain)
                tryVerify(() => list.itemAtIndex(1) !== null)
                const choice = list.itemAtIndex(1)
                const radio = choice.indicator.mapToItem(list, 0, 0).x
                const label = choice.contentItem.mapToItem(list, 0, 0).x
                compare(radio > label, data.rightToLeft, "radio at " + radio + ", label at " + label)
                const bar = list.ScrollBar.vertical
                verify(bar !== null)
                const barAt = bar.mapToItem(list, 0, 0).x
                compare(barAt < list.width / 2, data.rightToLeft, "scroll bar at " + barAt + " of " + list.width)
                dialog.close()
                tryVerify(() => !dialog.visible)
            } finally {
                testHost.setRightToLeft(false)
            }
        }

        // The first visible item named `name` under `item`.
        function visibleNamed(item, name) {
            if (!item || !item.visible)
                return null
            if (item.objectName === name)
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = visibleNamed(children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // A change of the text size reaches the named texts of the screens
        // at once (over the 200 ms animation), not at the next sign-in: the
        // contacts dashboard's title and search field, the settings rows.
        function test_textSizeReachesTheScreensAtOnce() {
            const screens = [
                { location: "/contacts", names: ["topBarTitle", "searchField"] },
                { location: "/settings", names: ["entryTitle"] }
            ]
            try {
                for (const screen of screens) {
                    // A root view of its own: the side panel shows the list
                    // of the branch on screen when the view starts.
                    router.go(screen.location)
                    const app = createApp()
                    tryVerify(() => topItem(app) && topItem(app).objectName === "responsiveShell")
                    for (const name of screen.names) {
                        let text = null
                        tryVerify(() => (text = visibleNamed(topItem(app), name)) !== null, 3000, name)
                        // Sizes read once the animation has ended: the
                        // values it passes through (16 on the way from 14 to
                        // 17) are not the size the scale gives.
                        tryVerify(() => app.textScale === 1.0, 2000)
                        const size = text.font.pixelSize
                        testHost.setTextScale(1.2)
                        tryVerify(() => app.textScale === 1.2, 2000, screen.location + " " + name + " at 1.2")
                        // The style's size times the scale, rounded to whole
                        // pixels as the font takes it.
                        compare(text.font.pixelSize, Math.round(size * 1.2), screen.location + " " + name)
                        testHost.setTextScale(1.0)
                        tryVerify(() => app.textScale === 1.0, 2000, screen.location + " " + name + " at 1.0")
                        compare(text.font.pixelSize, size, screen.location + " " + name)
                    }
                    app.destroy()
                    wait(50)
                }
            } finally {
                testHost.setTextScale(1.0)
                router.go("/licensing")
                wait(250)
            }
        }

        function test_themesDirectionAndTextScale() {
            const app = createApp()
            router.go("/licensing")
            testHost.setDark(true)
            compare(Theme.dark, true)
            testHost.setRightToLeft(true)
            compare(app.LayoutMirroring.enabled, true)
            testHost.setTextScale(1.2)
            tryVerify(() => Math.abs(AppThemes.getStyle("h5Regular").pixelSize - 19.2) < 0.001, 1000)
            testHost.setDark(false)
            testHost.setRightToLeft(false)
            testHost.setTextScale(1.0)
            wait(250)
        }
    }
}
