import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1280
    height: 800

    TestCase {
        name: "PinLockViews"
        when: windowShown

        readonly property AppRouter router: EngineContext.router

        function createApp() {
            const component = Qt.createComponent("qrc:/Mervanta/Shell/qml/RootView.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root)
        }

        function topItem(app) {
            const stack = findChild(app, "rootStack")
            verify(stack !== null)
            return stack.currentItem
        }

        // The page of the settings branch on top.
        function branchTop(app) {
            const navigator = router.branchNavigator(2)
            const pages = navigator ? navigator.pages : []
            return pages.length > 0 ? pages[pages.length - 1] : null
        }

        function tapKey(page, label) {
            const key = findChild(page, "padKey_" + label)
            verify(key !== null, "no key " + label)
            mouseClick(key)
        }

        function typeOnPad(page, digits) {
            for (const digit of digits)
                tapKey(page, digit)
        }

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            pinBackend.reset()
        }

        function cleanup() {
            pinBackend.reset()
            root.width = 1280
            root.height = 800
        }

        function openLock(app) {
            router.go("/licensing")
            router.push("/pin-lock")
            tryVerify(() => topItem(app) && topItem(app).route && topItem(app).route.isLockPage)
            const page = topItem(app)
            compare(page.objectName, "pinLockScreen")
            tryVerify(() => page.lockState.started)
            return page
        }

        function test_rightPinUnlocks_data() {
            return [
                { tag: "landscape", width: 1280, height: 800 },
                { tag: "portrait", width: 600, height: 900 },
            ]
        }
        function test_rightPinUnlocks(data) {
            root.width = data.width
            root.height = data.height
            pinBackend.setSecrets("1234", "", false)
            const app = createApp()
            const page = openLock(app)
            typeOnPad(page, "1234")
            tryVerify(() => topItem(app) && topItem(app).route && topItem(app).route.name === "/licensing")
        }

        // Tab goes from the entry through its eye button, the links under it
        // and the pad's keys in their order, and round again; Space presses
        // the key, link or button in focus, and a tap on a key leaves the
        // focus where it was.
        function test_keyboardReachesThePad() {
            pinBackend.setSecrets("1234", "", false)
            const app = createApp()
            const page = openLock(app)
            const field = findChild(page, "pinField")
            tryVerify(() => field.activeFocus)
            mouseClick(findChild(page, "padKey_1"))
            verify(field.activeFocus)
            compare(page.lockState.entry, "1")
            const stops = ["eyeButton", "signOutLinkAction", "clearLinkAction"].concat(
                ["1", "2", "3", "4", "5", "6", "7", "8", "9", "backspace", "0", "ok"].map(key => "padKey_" + key),
                ["pinField"])
            const reached = []
            for (let press = 0; press < stops.length; ++press) {
                keyClick(Qt.Key_Tab)
                const focused = root.Window.activeFocusItem
                reached.push(focused ? focused.objectName : "")
            }
            compare(reached, stops)
            keyClick(Qt.Key_Backtab)
            compare(root.Window.activeFocusItem.objectName, "padKey_ok")
            for (let back = 0; back < 7; ++back)
                keyClick(Qt.Key_Backtab)
            compare(root.Window.activeFocusItem.objectName, "padKey_5")
            keyClick(Qt.Key_Space)
            compare(page.lockState.entry, "15")
            for (let back = 0; back < 5; ++back)
                keyClick(Qt.Key_Backtab)
            compare(root.Window.activeFocusItem.objectName, "clearLinkAction")
            keyClick(Qt.Key_Return)
            compare(page.lockState.entry, "")
            // The eye shows the entry, and says it would hide it now.
            keyClick(Qt.Key_Backtab)
            keyClick(Qt.Key_Backtab)
            const eye = findChild(page, "eyeButton")
            compare(root.Window.activeFocusItem, eye)
            compare(eye.Accessible.name, "Show password")
            keyClick(Qt.Key_Space)
            verify(!page.lockState.hidden)
            compare(eye.Accessible.name, "Hide password")
        }

        function test_wrongEntriesLockOut() {
            pinBackend.setSecrets("1234", "", false)
            const app = createApp()
            const page = openLock(app)
            const state = page.lockState
            for (let attempt = 0; attempt < 3; ++attempt) {
                typeOnPad(page, "9")
                tapKey(page, "ok")
                tryCompare(state, "attemptsLeft", 2 - attempt)
                if (attempt === 0)
                    tryVerify(() => findChild(page, "pinMessage").text === "Incorrect PIN. You have 2 attempts left.")
            }
            tryVerify(() => findChild(page, "lockedOutText") !== null)
            compare(findChild(page, "lockedOutText").text, "Maximum attempts reached. Please try again later.")
            compare(findChild(page, "padKey_1"), null)
            verify(pinBackend.isLockedOut())
        }

        function test_definePinFromTheSettings() {
            const app = createApp()
            router.go("/settings/pin-lock")
            tryVerify(() => findChild(app, "pinLockSettings") !== null)
            const settings = findChild(app, "pinLockSettings").settingsState
            // Without a PIN only the header and the PIN switch show.
            verify(!findChild(app, "changePinRow").visible)
            verify(!findChild(app, "killCodeSwitch").visible)
            settings.setPinEnabled(true)
            tryCompare(router, "location", "/settings/pin-lock/setup")
            tryVerify(() => findChild(app, "pinLockSetup") !== null)
            const setup = findChild(app, "pinLockSetup").setupState
            verify(setup.choosingType)
            verify(findChild(app, "fourDigitsButton").visible)
            setup.chooseFourDigits()
            tryVerify(() => !setup.choosingType)
            for (let step = 0; step < 2; ++step) {
                for (const digit of "2580")
                    setup.appendDigit(digit)
                setup.submit()
                if (step === 0)
                    tryVerify(() => setup.confirming)
            }
            tryCompare(router, "location", "/settings/pin-lock")
            compare(pinBackend.storedPin(), "2580")
            tryVerify(() => findChild(app, "changePinRow").visible)
            verify(findChild(app, "killCodeSwitch").visible)
        }

        // The settings' rows stand 16 pixels in from both sides of the page,
        // as their section headers' titles do, in the wide and the narrow
        // layout: none touches the pane's edge.
        function test_settingsRowsKeepClearOfTheEdges_data() {
            return [{ tag: "wide", width: 1280 }, { tag: "narrow", width: 480 }]
        }
        function test_settingsRowsKeepClearOfTheEdges(data) {
            pinBackend.setSecrets("1234", "5678", false)
            root.width = data.width
            const app = createApp()
            router.go("/settings/pin-lock")
            let page = null
            tryVerify(() => (page = findChild(app, "pinLockSettings")) !== null && page.width > 0)
            tryVerify(() => findChild(app, "changeKillCodeRow").visible)
            const header = findChild(page, "settingsHeaderTitle")
            const inset = header.mapToItem(page, 0, 0).x
            compare(inset, 16)
            for (const name of ["pinSwitch", "changePinRow", "killCodeSwitch", "changeKillCodeRow",
                                "requiredForCallsSwitch", "clearDBSwitch", "lockTimeoutRow"]) {
                const row = findChild(page, name)
                verify(row.visible && row.width > 0, name)
                const at = row.mapToItem(page, 0, 0)
                compare(at.x, inset, name)
                compare(page.width - (at.x + row.width), inset, name)
            }
        }

        function test_lockTimeoutDialogShowsTheStoredChoice() {
            pinBackend.setSecrets("1234", "", false)
            pinBackend.setTimeoutMs(45000)
            const app = createApp()
            router.go("/settings/pin-lock/lockout")
            tryVerify(() => findChild(app, "timeout_thirtySeconds") !== null)
            const thirty = findChild(app, "timeout_thirtySeconds")
            verify(thirty.checked)
            compare(thirty.text, "30 SECONDS")
            findChild(app, "lockoutDialog").dialogState.choose(3)
            tryCompare(router, "location", "/settings/pin-lock")
        }
    }
}
