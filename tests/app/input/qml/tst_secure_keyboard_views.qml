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
        name: "SecureKeyboardViews"
        when: windowShown

        readonly property AppRouter router: EngineContext.router

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function createApp() {
            const component = Qt.createComponent("qrc:/Mervanta/Shell/qml/RootView.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root)
        }

        function createPanel(dark) {
            testHost.setDark(dark === true)
            testHost.resetKeyboard([])
            const component = Qt.createComponent("qrc:/Mervanta/Input/qml/SecureKeyboard.qml")
            verify(component.status === Component.Ready, component.errorString())
            const panel = createTemporaryObject(component, root, { width: 1280, height: 600 })
            verify(panel !== null)
            tryVerify(() => panel.keyboardState.keys.length > 0)
            return panel
        }

        function test_panelTypesThroughItsKeys_data() {
            return [ { tag: "light", dark: false }, { tag: "dark", dark: true } ]
        }
        function test_panelTypesThroughItsKeys(data) {
            const panel = createPanel(data.dark)
            verify(Qt.colorEqual(panel.color, data.dark ? "#202224" : "#e7e9eb"))
            // An empty field starts shifted: the key shows and types Q.
            const q = findChild(panel, "secure-key-q")
            verify(q !== null)
            mouseClick(q)
            compare(testHost.keyboardText(), "Q")
            compare(panel.keyboardState.shiftOn, false)
            mouseClick(findChild(panel, "secure-key-w"))
            mouseClick(findChild(panel, "secure-key-space"))
            compare(testHost.keyboardText(), "Qw ")
            // The symbols page and back.
            mouseClick(findChild(panel, "secure-key-layout"))
            compare(panel.keyboardState.page, 1)
            mouseClick(findChild(panel, "secure-key-×"))
            compare(testHost.keyboardText(), "Qw ×")
            testHost.setDark(false)
        }

        function test_panelLongPresses() {
            const panel = createPanel(false)
            // A long press on a key with accents opens the pop-up with the
            // accent under the finger; lifting types it (upper case, as the
            // empty field is shifted).
            const e = findChild(panel, "secure-key-e")
            const popup = findChild(panel, "secure-keyboard-accent-popup")
            compare(popup.visible, false)
            mousePress(e)
            tryVerify(() => popup.visible)
            verify(findChild(panel, "secure-keyboard-accent-scrim").visible)
            compare(popup.width, 4 * panel.keyboardState.accentPopup.cellWidth)
            mouseRelease(e)
            compare(popup.visible, false)
            compare(testHost.keyboardText(), "È")
            // Holding the space bar turns on cursor mode; lifting types no
            // space.
            const space = findChild(panel, "secure-key-space")
            const overlay = findChild(panel, "secure-keyboard-cursor-overlay")
            mousePress(space)
            tryVerify(() => overlay.visible)
            mouseRelease(space)
            compare(overlay.visible, false)
            compare(testHost.keyboardText(), "È")
        }

        function test_panelLanguagePicker() {
            const panel = createPanel(false)
            const tool = findChild(panel, "secure-keyboard-change-language")
            compare(tool.visible, false)
            testHost.resetKeyboard(["ru"])
            compare(tool.visible, true)
            waitForItemPolished(tool.parent)
            mouseClick(tool)
            const scrim = findChild(panel, "secure-keyboard-language-scrim")
            compare(scrim.visible, true)
            tryVerify(() => findChild(panel, "secure-keyboard-language-ru") !== null)
            const russian = findChild(panel, "secure-keyboard-language-ru")
            mouseClick(russian)
            compare(scrim.visible, false)
            compare(panel.keyboardState.keyboardLanguage, "ru")
            verify(findChild(panel, "secure-key-й") !== null)
            verify(findChild(panel, "secure-key-alphabet") !== null)
        }

        function test_settingsPageAndItsDialogs() {
            const component = Qt.createComponent("qrc:/Mervanta/Input/qml/SecureKeyboardSettings.qml")
            verify(component.status === Component.Ready, component.errorString())
            const page = createTemporaryObject(component, root, { width: 1280, height: 800 })
            verify(page !== null)
            const defaultRow = findChild(page, "secureKeyboardDefaultLanguageRow")
            compare(defaultRow.label, "App Language (English)")
            compare(findChild(page, "secureKeyboardAvailableLanguagesRow").label, "English")
            verify(findChild(page, "secureKeyboardSwitch") !== null)
            // Each row opens its dialog; a tap outside the box closes it
            // unchanged.
            mouseClick(defaultRow)
            tryVerify(() => findChild(page, "secureKeyboardLanguageDialog") !== null)
            const dialog = findChild(page, "secureKeyboardLanguageDialog")
            tryVerify(() => dialog.opened)
            verify(findChild(dialog.contentItem, "languageChoice_app").checked)
            verify(findChild(dialog.contentItem, "languageChoice_de") !== null)
            verify(findChild(dialog.contentItem, "languageChoice_vi") === null)
            mouseClick(dialog.contentItem, 5, 5)
            tryVerify(() => !dialog.visible)
            compare(defaultRow.label, "App Language (English)")

            mouseClick(findChild(page, "secureKeyboardAvailableLanguagesRow"))
            tryVerify(() => findChild(page, "secureKeyboardAvailableLanguagesDialog") !== null)
            const available = findChild(page, "secureKeyboardAvailableLanguagesDialog")
            tryVerify(() => available.opened)
            const english = findChild(available.contentItem, "availableChoice_en")
            verify(english.checked)
            compare(english.enabled, false)
            mouseClick(findChild(available.contentItem, "availableLanguagesOk"))
            tryVerify(() => !available.visible)
        }

        function test_hostPassesThePagesThroughWhileHidden() {
            const app = createApp()
            const host = findChild(app, "secureKeyboardHost")
            verify(host !== null)
            const state = host.hostState
            // Nothing attaches a field to the keyboard: no panel, the
            // window's own insets for the pages.
            compare(state.panelBuilt, false)
            compare(host.bottomInset, 0)
            compare(host.safeAreaBottom, 0)
            const content = findChild(host, "secureKeyboardContent")
            compare(content.height, host.height)
            const stack = findChild(app, "rootStack")
            compare(stack.parent, content)
            // The panel's height follows the window's shortest side.
            compare(state.panelHeight, 751 * 800 / 1080 + 44)
        }

        function test_backRequestPopsThroughTheBinding() {
            const app = createApp()
            const host = findChild(app, "secureKeyboardHost")
            router.go("/licensing")
            compare(host.popRoute(router), false)
            router.push("/sign-in")
            tryVerify(() => router.rootNavigator.pages.length === 2)
            compare(host.popRoute(router), true)
            tryVerify(() => router.rootNavigator.pages.length === 1)
        }
    }
}
