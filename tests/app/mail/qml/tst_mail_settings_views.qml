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
