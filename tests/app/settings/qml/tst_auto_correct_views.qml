import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Settings
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: pageComponent

        AutoCorrect {
            route: null
        }
    }

    TestCase {
        name: "AutoCorrectViews"
        when: windowShown

        readonly property AppRouter router: EngineContext.router

        function createPage(width) {
            const page = createTemporaryObject(pageComponent, root, { width: width, height: 600 })
            verify(page !== null)
            page.correctState.clearAll()
            return page
        }

        function action(page, label) {
            return findChild(page.topBar, "topBarAction_" + label)
        }

        // The bar's button once it is laid out, ready for a click.
        function shownAction(page, label) {
            tryVerify(() => action(page, label) !== null && action(page, label).width > 0)
            return action(page, label)
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        // Opens the add dialog from the bar, types both fields and answers.
        function addThroughDialog(page, original, replacement) {
            mouseClick(shownAction(page, "Add replacement"))
            const dialog = page.entryDialog
            tryCompare(dialog, "opened", true)
            tryVerify(() => findChild(dialog.contentItem, "autoCorrectOriginalField").activeFocus)
            typeText(original)
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(dialog.contentItem, "autoCorrectReplacementField").activeFocus)
            typeText(replacement)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
        }

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function test_emptyTableAndNoHits() {
            const page = createPage(800)
            const empty = findChild(page, "autoCorrectEmptyText")
            verify(empty.visible)
            compare(empty.text, "No replacements yet")
            compare(action(page, "Delete all replacements"), null)
            verify(action(page, "Add replacement") !== null)

            page.correctState.add("teh", "the")
            tryVerify(() => action(page, "Delete all replacements") !== null)
            verify(!empty.visible)
            const search = findChild(page, "searchField")
            mouseClick(search)
            typeText("xyz")
            tryCompare(empty, "visible", true)
            compare(empty.text, "No replacements match your search")
            findChild(page, "searchClear").clicked()
            tryCompare(empty, "visible", false)
        }

        function test_tableOrList_data() {
            return [
                { tag: "599", width: 599, table: false },
                { tag: "600", width: 600, table: true },
            ]
        }
        function test_tableOrList(data) {
            const page = createPage(data.width)
            page.correctState.add("teh", "the")
            tryVerify(() => findChild(page, "autoCorrectRow_teh") !== null)
            compare(findChild(page, "autoCorrectTable").visible, data.table)
            compare(findChild(page, "autoCorrectList").visible, !data.table)
        }

        function test_addThroughTheDialog() {
            const page = createPage(800)
            addThroughDialog(page, "Teh", "The")
            tryVerify(() => findChild(page, "autoCorrectRow_teh") !== null)
            compare(page.correctState.entries, [{ key: "teh", replacement: "the" }])
            addThroughDialog(page, "iphone", "iPhone")
            tryCompare(page.correctState.entries, "length", 2)
            compare(page.correctState.entries[0].replacement, "iPhone")
        }

        function test_dialogRejectsAndDisables() {
            const page = createPage(800)
            mouseClick(shownAction(page, "Add replacement"))
            const dialog = page.entryDialog
            tryCompare(dialog, "opened", true)
            const error = findChild(dialog.contentItem, "autoCorrectOriginalError")
            const confirm = findChild(dialog.footer, "autoCorrectDialogConfirm")
            compare(confirm.text, "Add")
            verify(!error.visible)
            verify(!confirm.enabled)
            typeText("two words")
            tryCompare(error, "visible", true)
            compare(error.text, "Use a single word with letters or numbers only")
            // Submitting an invalid dialog does nothing.
            keyClick(Qt.Key_Tab)
            typeText("x")
            keyClick(Qt.Key_Return)
            verify(dialog.visible)
            verify(!confirm.enabled)
            mouseClick(findChild(dialog.footer, "autoCorrectDialogCancel"))
            tryCompare(dialog, "visible", false)
            verify(page.correctState.tableEmpty)
        }

        function test_editNeedsAChange() {
            const page = createPage(800)
            page.correctState.add("teh", "the")
            tryVerify(() => findChild(page, "autoCorrectEdit_teh") !== null)
            mouseClick(findChild(page, "autoCorrectEdit_teh"))
            const dialog = page.entryDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Edit replacement")
            const confirm = findChild(dialog.footer, "autoCorrectDialogConfirm")
            compare(confirm.text, "Save")
            compare(findChild(dialog.contentItem, "autoCorrectOriginalField").text, "teh")
            verify(!confirm.enabled)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Backspace)
            typeText("n")
            tryCompare(confirm, "enabled", true)
            mouseClick(confirm)
            tryCompare(dialog, "visible", false)
            tryCompare(page.correctState, "entries", [{ key: "ten", replacement: "the" }])
        }

        function test_deleteAndDeleteAll() {
            const page = createPage(500)
            page.correctState.add("teh", "the")
            page.correctState.add("omw", "on my way")
            tryVerify(() => findChild(page, "autoCorrectDelete_omw") !== null)
            mouseClick(findChild(page, "autoCorrectDelete_omw"))
            tryCompare(page.correctState.entries, "length", 1)

            const confirmation = page.clearAllDialog
            for (const answer of ["confirmationCancel", "escape", "confirmationConfirm"]) {
                mouseClick(shownAction(page, "Delete all replacements"))
                tryCompare(confirmation, "opened", true)
                compare(confirmation.title, "Delete all replacements?")
                if (answer === "escape")
                    keyClick(Qt.Key_Escape)
                else
                    mouseClick(findChild(confirmation.footer, answer))
                tryCompare(confirmation, "visible", false)
                if (answer !== "confirmationConfirm")
                    compare(page.correctState.entries.length, 1)
            }
            tryVerify(() => page.correctState.tableEmpty)
            tryCompare(findChild(page, "autoCorrectEmptyText"), "visible", true)
        }

        function test_routeShowsThePage() {
            const component = Qt.createComponent("qrc:/Mervanta/Shell/qml/RootView.qml")
            verify(component.status === Component.Ready, component.errorString())
            const app = createTemporaryObject(component, root)
            router.go("/settings/preferences/auto-correct")
            tryVerify(() => findChild(app, "autoCorrect") !== null)
            compare(findChild(app, "autoCorrect").title, "Auto Correct")
        }
    }
}
