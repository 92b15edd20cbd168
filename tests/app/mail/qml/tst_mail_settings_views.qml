import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 900

    TestCase {
        name: "MailSettingsViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function openPage() {
            const router = EngineContext.router
            router.go("/settings/mail")
            const pages = router.branchNavigator(router.currentBranch).pages
            const route = pages[pages.length - 1]
            compare(route.error, "")
            const component = Qt.createComponent("qrc:/Mervanta/Mail/settings/qml/MailSettings.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root, { route: route, width: root.width, height: root.height })
        }

        // Typing a character and deleting it leaves nothing to save.
        function test_saveFollowsTheSignature() {
            const page = openPage()
            verify(page)
            const edit = page.signatureView.textEdit
            verify(!page.saveButton.enabled)
            edit.forceActiveFocus()
            keyClick(Qt.Key_A)
            tryVerify(() => page.saveButton.enabled)
            keyClick(Qt.Key_Backspace)
            tryVerify(() => !page.saveButton.enabled)
        }

        // The rows stand 16 in from both edges of the page, as on the
        // other settings pages, the switches too.
        function test_rowsInsetFromTheEdges() {
            const page = openPage()
            for (const name of ["groupByThread", "addSignature", "fontRow", "textSizeRow", "bulletRow",
                                "numberingRow", "showFormatting", "showCc", "showBcc"]) {
                const row = findChild(page, name)
                verify(row, name)
                const left = row.mapToItem(page, 0, 0).x
                compare(left, 16, name)
                compare(left + row.width, page.width - 16, name)
            }
        }

        // The emoji button opens the panel between the toolbar and the
        // editor; a choice goes into the signature, which can then be saved.
        function test_emojiPanel() {
            const page = openPage()
            const panel = findChild(page, "signatureEmojiPanel")
            verify(!panel.visible)
            const button = findChild(page, "emojiButton")
            mouseClick(button)
            tryVerify(() => panel.visible)
            verify(button.highlighted)
            tryCompare(panel, "height", 153)
            const toolbar = findChild(page, "mailEditorToolbar")
            const top = panel.mapToItem(page, 0, 0).y
            verify(top >= toolbar.mapToItem(page, 0, toolbar.height).y)
            verify(page.signatureView.mapToItem(page, 0, 0).y >= top + panel.height)
            const grid = findChild(panel, "emojiGrid")
            mouseClick(grid, 20, 20)
            tryVerify(() => page.signatureView.textEdit.text.indexOf("\u{1F600}") === 0)
            tryVerify(() => page.saveButton.enabled)
            verify(page.signatureView.textEdit.activeFocus)
            mouseClick(button)
            tryVerify(() => !panel.visible)
        }

        // The row, toolbar or editor the focused item belongs to.
        function placeOf(item) {
            const places = ["groupByThread", "addSignature", "mailEditorToolbar", "signatureEditor",
                            "saveSignature", "fontRow", "textSizeRow", "bulletRow", "numberingRow",
                            "showFormatting", "showCc", "showBcc"]
            for (let at = item; at !== null; at = at.parent) {
                if (places.indexOf(at.objectName) >= 0)
                    return at.objectName
            }
            return item.objectName
        }

        // By keyboard alone, in a window too low for the whole page: Tab
        // goes through the rows in the order they show, each coming into
        // sight with its focus ringed; Space turns a switch; Enter on a
        // row opens its dialog, where Tab reaches the entries and Space
        // chooses one; the row has the focus back after it.
        function test_byKeyboard() {
            const page = openPage()
            page.height = 400
            waitForRendering(page)
            const places = []
            let previous = null
            for (let i = 0; i < 60 && places[places.length - 1] !== "showBcc"; ++i) {
                keyClick(Qt.Key_Tab)
                const item = root.Window.activeFocusItem
                verify(item !== previous, "Tab stayed on " + item)
                previous = item
                const place = placeOf(item)
                if (places[places.length - 1] !== place)
                    places.push(place)
                const top = item.mapToItem(page, 0, 0).y
                verify(top >= 0 && top + Math.min(item.height, 100) <= page.height,
                       place + " out of sight at " + top)
                if (place === "fontRow" || place === "showCc") {
                    const ring = findChild(findChild(page, place), place === "fontRow" ? "entryFocusRing"
                                                                                       : "focusRing")
                    verify(ring && ring.visible, place + " shows no focus")
                }
            }
            const shown = places.filter((place) => place !== "" && place !== "backButton" && place !== "topBarBack")
            compare(shown.slice(shown.indexOf("groupByThread")),
                    ["groupByThread", "addSignature", "mailEditorToolbar", "signatureEditor", "fontRow",
                     "textSizeRow", "bulletRow", "numberingRow", "showFormatting", "showCc", "showBcc"])

            const was = page.settingsState.showCc
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(placeOf(root.Window.activeFocusItem), "showCc")
            keyClick(Qt.Key_Space)
            tryCompare(page.settingsState, "showCc", !was)
            keyClick(Qt.Key_Space)
            tryCompare(page.settingsState, "showCc", was)

            let row = root.Window.activeFocusItem
            while (placeOf(row) !== "textSizeRow") {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                row = root.Window.activeFocusItem
            }
            keyClick(Qt.Key_Return)
            tryVerify(() => page.sizeDialog.opened)
            keyClick(Qt.Key_Tab)
            const entry = root.Window.activeFocusItem
            verify(entry.objectName.indexOf("entry_") === 0, "focus on " + entry)
            verify(findChild(entry, "focusRing").visible)
            keyClick(Qt.Key_Tab)
            const chosen = root.Window.activeFocusItem
            verify(chosen !== entry && chosen.objectName.indexOf("entry_") === 0)
            const before = page.settingsState.selectedTextSize
            keyClick(Qt.Key_Space)
            tryVerify(() => !page.sizeDialog.visible)
            compare(placeOf(root.Window.activeFocusItem), "textSizeRow")
            tryCompare(page.settingsState, "selectedTextSize", chosen.modelData.value)
            page.settingsState.chooseTextSize(before)
        }

        function test_rowsAndDialogs() {
            const page = openPage()
            compare(findChild(page, "fontRow").label, page.settingsState.fontName)
            compare(findChild(page, "textSizeRow").label, page.settingsState.textSizeLabel)
            page.sizeDialog.open()
            tryVerify(() => page.sizeDialog.opened)
            page.sizeDialog.close()
            tryVerify(() => !page.sizeDialog.visible)
        }
    }
}
