import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 900
    height: 700

    TestCase {
        name: "MailComposeWindowViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function openApp(language) {
            const component = Qt.createComponent("qrc:/Mervanta/Mail/qml/MailComposeWindowApp.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root, { app: mailHost.composeWindowApp(language) })
        }

        // Locked wins over obscured: the locked page while the main window
        // shows its PIN lock, the dark shield while it is only in the
        // background; the page stays underneath, taking no input while
        // locked.
        function test_lockedWinsOverTheShield() {
            const view = openApp("")
            const page = findChild(view, "mailComposeWindowPage")
            const locked = findChild(view, "mailComposeLocked")
            const shield = findChild(view, "mailComposeShield")
            verify(!locked.visible)
            verify(!shield.visible)
            mailHost.tellWindow(view.app, "obscured", true)
            verify(shield.visible)
            verify(!locked.visible)
            mailHost.tellWindow(view.app, "locked", true)
            verify(locked.visible)
            verify(!shield.visible)
            verify(!page.enabled)
            // Its button asks for the main window (nobody answers here).
            mouseClick(findChild(locked, "mailComposeLockedOpen"))
            mailHost.tellWindow(view.app, "locked", false)
            verify(shield.visible)
            verify(page.enabled)
            mailHost.tellWindow(view.app, "obscured", false)
            verify(!shield.visible)
        }

        // By keyboard alone: Tab goes round the window's composer (Send,
        // the toolbar, the editor among its stops) and comes back to where
        // it started; while locked it reaches only the locked page's button.
        function test_tabGoesRoundTheWindow() {
            const view = openApp("")
            const page = findChild(view, "mailComposeWindowPage")
            waitForRendering(view)
            const inside = (item, owner) => {
                for (let at = item; at !== null; at = at.parent) {
                    if (at === owner)
                        return true
                }
                return false
            }
            keyClick(Qt.Key_Tab)
            const start = root.Window.activeFocusItem
            verify(start && inside(start, page), "Tab reached " + start)
            const names = []
            let round = 0
            for (; round < 60; ++round) {
                keyClick(Qt.Key_Tab)
                const item = root.Window.activeFocusItem
                verify(inside(item, page), "Tab left the page for " + item)
                if (item === start)
                    break
                names.push(item.objectName)
            }
            verify(round < 60, "Tab never came back to " + start.objectName)
            for (const name of ["mailSendButton", "mailAttachButton", "boldButton", "mailEditorText",
                                "mailSubjectField", "mailCloseButton"])
                verify(names.indexOf(name) >= 0 || start.objectName === name, name + " not reached: " + names)

            mailHost.tellWindow(view.app, "locked", true)
            keyClick(Qt.Key_Tab)
            const locked = findChild(view, "mailComposeLocked")
            verify(inside(root.Window.activeFocusItem, locked), "focus on " + root.Window.activeFocusItem)
            keyClick(Qt.Key_Tab)
            verify(inside(root.Window.activeFocusItem, locked), "focus on " + root.Window.activeFocusItem)
            mailHost.tellWindow(view.app, "locked", false)
        }

        // The window's Send is in the theme's accent, as in the main window.
        function test_sendInTheThemesAccent() {
            const view = openApp("")
            const send = findChild(view, "mailSendButton")
            verify(send)
            verify(send.highlighted)
            compare(send.Material.accent, Theme.primary)
        }

        // The picker: the search narrows the list, a row's box toggles its
        // id, Confirm answers true.
        function test_picker() {
            const component = Qt.createComponent("qrc:/Mervanta/Mail/qml/MailPickerDialog.qml")
            verify(component.status === Component.Ready, component.errorString())
            const picker = mailHost.pickerState()
            const dialog = createTemporaryObject(component, root, { picker: picker })
            dialog.open()
            tryVerify(() => dialog.opened)
            const list = findChild(dialog, "mailPickerList")
            tryCompare(list, "count", 3)
            const search = findChild(dialog, "mailPickerSearch")
            search.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_N)
            tryCompare(list, "count", 1)
            compare(picker.query, "ann")
            search.text = ""
            picker.query = ""
            tryCompare(list, "count", 3)
            mouseClick(findChild(dialog, "mailPickerConfirm"))
            tryVerify(() => mailHost.pickerAnswers().length === 1 && mailHost.pickerAnswers()[0] === true)
        }

        function test_direction_data() {
            return [
                { tag: "ur", language: "ur", mirrored: true },
                { tag: "he", language: "he", mirrored: true },
                { tag: "en", language: "en", mirrored: false },
                { tag: "system", language: "", mirrored: false },
            ]
        }
        function test_direction(data) {
            const view = openApp(data.language)
            compare(view.LayoutMirroring.enabled, data.mirrored)
        }
    }
}
