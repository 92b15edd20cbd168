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
