import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Settings
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The settings pages as a user sees them: the language dialog's order and
// the whole page changing language at once, the theme choice, the choice
// dialogs' blurred backdrop, the preferences' text size, a stored "wifi"
// download choice, the auto-correct row following spell checking, the
// Bluetooth and logging switches shown on and disabled, and the update
// page's title and blocks for each answer of the check. Tests that choose
// run over the preferences of a local account, so that the choices log
// and store as in a session.
Item {
    id: root
    width: 800
    height: 900

    Component {
        id: settingsComponent
        Settings {}
    }

    Component {
        id: preferencesComponent
        Preferences { route: null }
    }

    Component {
        id: updateComponent
        UpdatePage { route: null }
    }

    Component {
        id: autoDownloadComponent
        AutoMediaDownload { route: null }
    }

    TestCase {
        name: "SettingsViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function cleanup() {
            testHost.resetUpdater()
            testHost.resetPreferences()
            testHost.setLanguage(0)
            testHost.setRightToLeft(false)
            testHost.setTextScale(1.0)
        }

        function text(item, name) {
            const found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function labels(dialog) {
            const list = findChild(dialog.contentItem, "choiceList")
            const out = []
            for (let i = 0; i < list.count; ++i)
                out.push(list.itemAtIndex(i) ? list.itemAtIndex(i).text : dialog.choices[i].label)
            return out
        }

        // The choice of a dialog's list, scrolled into view.
        function choiceItem(dialog, index) {
            const list = findChild(dialog.contentItem, "choiceList")
            list.positionViewAtIndex(index, ListView.Contain)
            const item = list.itemAtIndex(index)
            verify(item !== null, "choice " + index)
            return item
        }

        function test_languageDialogAndTheSwitchToGerman() {
            testHost.loadAccountPreferences()
            const page = createTemporaryObject(settingsComponent, root, { width: 800, height: 900 })
            const languageRow = text(page, "languageRow")
            compare(languageRow.title, "Language")
            mouseClick(languageRow)
            const dialog = page.languageDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.choices.length, 33)
            verify(dialog.choices[0].label.indexOf("System Language") === 0, dialog.choices[0].label)
            // Code-unit order after the system choice.
            for (let i = 2; i < dialog.choices.length; ++i)
                verify(dialog.choices[i - 1].label <= dialog.choices[i].label,
                       dialog.choices[i - 1].label + " / " + dialog.choices[i].label)
            const german = dialog.choices.findIndex(choice => choice.label === "German")
            verify(german > 0)
            mouseClick(choiceItem(dialog, german))
            tryCompare(dialog, "visible", false)
            // The whole page speaks German at once.
            tryCompare(languageRow, "title", "Sprache")
            compare(languageRow.label, "Deutsch")
            const headers = []
            for (const header of findAllHeaders(page))
                headers.push(header.title)
            verify(headers.indexOf("Darstellung") >= 0, headers.join(", "))
            // The order follows the labels in German.
            mouseClick(languageRow)
            tryCompare(dialog, "opened", true)
            verify(dialog.choices.findIndex(choice => choice.label === "Deutsch") > 0)
            // Back to the system's language, in the language file as well.
            mouseClick(choiceItem(dialog, 0))
            tryCompare(dialog, "visible", false)
            tryCompare(languageRow, "title", "Language")
        }

        function test_themeChoice() {
            testHost.loadAccountPreferences()
            const page = createTemporaryObject(settingsComponent, root, { width: 800, height: 900 })
            const dialog = page.themeDialog
            compare(dialog.choices.map(choice => choice.label), ["SYSTEM", "LIGHT", "DARK"])
            mouseClick(text(page, "themeRow"))
            tryCompare(dialog, "opened", true)
            mouseClick(choiceItem(dialog, 2))
            tryCompare(dialog, "visible", false)
            tryCompare(EngineContext.appState, "dark", true)
            compare(dialog.selectedValue, dialog.choices[2].value)
            mouseClick(text(page, "themeRow"))
            tryCompare(dialog, "opened", true)
            verify(choiceItem(dialog, 2).checked)
            mouseClick(choiceItem(dialog, 1))
            tryCompare(dialog, "visible", false)
            tryCompare(EngineContext.appState, "dark", false)
        }

        // By keyboard: Enter on the theme row opens the dialog with the focus,
        // shown, on the chosen theme; Escape closes it and the row has the
        // focus back.
        function test_themeDialogByKeyboard() {
            testHost.loadAccountPreferences()
            const page = createTemporaryObject(settingsComponent, root, { width: 800, height: 900 })
            const row = text(page, "themeRow")
            const dialog = page.themeDialog
            row.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "opened", true)
            const chosen = dialog.choices.findIndex((choice) => choice.value === dialog.selectedValue)
            const choice = choiceItem(dialog, Math.max(0, chosen))
            tryCompare(choice, "activeFocus", true)
            verify(findChild(choice, "focusRing").visible)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            tryCompare(row, "activeFocus", true)
        }

        // The theme, language, text size and download dialogs: the whole
        // window (the content beside the popups' overlay) blurred with
        // sigma 3 under the black barrier; a tap on it closes the dialog
        // without a change.
        function test_choiceDialogsBlurTheWindow() {
            const settings = createTemporaryObject(settingsComponent, root, { width: 800, height: 900 })
            const preferences = createTemporaryObject(preferencesComponent, root, { width: 800, height: 900 })
            const downloads = createTemporaryObject(autoDownloadComponent, root, { width: 800, height: 900 })
            const dialogs = [settings.themeDialog, settings.languageDialog, preferences.fontSizeDialog,
                             downloads.optionDialog]
            for (const dialog of dialogs) {
                const before = dialog.selectedValue
                dialog.open()
                tryCompare(dialog, "opened", true)
                const blur = findChild(dialog.parent, "dialogBackdropBlur")
                verify(blur !== null, dialog.objectName)
                verify(blur.visible, dialog.objectName)
                compare(blur.deviation, 3)
                compare(blur.source, root, dialog.objectName)
                const barrier = findChild(dialog.parent, "dialogBackdropBarrier")
                fuzzyCompare(barrier.color.a, 0.54, 0.01)
                mouseClick(root, 4, 4)
                tryCompare(dialog, "visible", false)
                compare(dialog.selectedValue, before, dialog.objectName)
            }
        }

        // A stored "wifi" shows "WiFi only", and the dialog, which offers
        // always and never, shows neither chosen; a choice replaces it.
        function test_storedWifiDownloadChoice() {
            testHost.loadAccountPreferences()
            testHost.storeSetting("settings.attachments.auto_download.images", "wifi")
            testHost.loadAccountPreferences()
            const page = createTemporaryObject(autoDownloadComponent, root, { width: 800, height: 900 })
            const images = text(page, "mediaRow_1")
            compare(images.label, "WiFi only")
            mouseClick(images)
            const dialog = page.optionDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, images.title)
            compare(dialog.choices.map(choice => choice.label), ["Always", "Never"])
            for (let i = 0; i < 2; ++i)
                verify(!choiceItem(dialog, i).checked, "choice " + i)
            mouseClick(choiceItem(dialog, 0))
            tryCompare(dialog, "visible", false)
            tryCompare(images, "label", "Always")
            testHost.storeSetting("settings.attachments.auto_download.images", "never")
        }

        function findAllHeaders(item) {
            const out = []
            const walk = (node) => {
                if (node.objectName === "settingsHeader")
                    out.push(node)
                for (let i = 0; i < node.children.length; ++i)
                    walk(node.children[i])
            }
            walk(item)
            return out
        }

        function test_signOutCancelledKeepsThePage() {
            const page = createTemporaryObject(settingsComponent, root, { width: 800, height: 900 })
            // The session's rows are the page's last: scrolled to, as a user
            // does when the page is taller than the window.
            page.flickable.contentY = page.flickable.contentHeight - page.flickable.height
            mouseClick(text(page, "signOutRow"))
            const dialog = page.signOutDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Sign Out")
            mouseClick(findChild(dialog, "confirmationCancel"))
            tryCompare(dialog, "visible", false)
            verify(!page.pageState.busy)
            verify(!page.overlay.shown)
        }

        function test_scrollResetCounter() {
            root.height = 300
            const page = createTemporaryObject(settingsComponent, root, { width: 800, height: 300 })
            const flick = page.flickable
            tryVerify(() => flick.contentHeight > flick.height)
            flick.contentY = 200
            SettingsScrollReset.scrollToTop()
            compare(flick.contentY, 0)
            root.height = 900
        }

        function test_preferencesRows() {
            testHost.setTextScale(1.1)
            const page = createTemporaryObject(preferencesComponent, root, { width: 800, height: 900 })
            compare(text(page, "fontSizeRow").label, "1.1")
            page.fontSizeDialog.open()
            tryCompare(page.fontSizeDialog, "opened", true)
            compare(page.fontSizeDialog.selectedValue, -1)
            for (let i = 0; i < 3; ++i)
                verify(!findChild(page.fontSizeDialog.contentItem, "choice_" + i).checked)
            page.fontSizeDialog.close()
            tryCompare(page.fontSizeDialog, "visible", false)

            // Bluetooth and logging control nothing: on, and not changeable.
            for (const name of ["bluetoothSwitch", "loggingSwitch"]) {
                const row = text(page, name)
                verify(row.shownValue, name)
                verify(!row.enabled, name)
                mouseClick(row)
                verify(row.shownValue, name)
            }

            const autoCorrect = text(page, "autoCorrectRow")
            verify(autoCorrect.visible)
            page.preferencesState.setSpellCheck(false)
            verify(!autoCorrect.visible)
            page.preferencesState.setSpellCheck(true)
            verify(autoCorrect.visible)
        }

        function test_updatePageAfterAFailedCheck() {
            const page = createTemporaryObject(updateComponent, root, { width: 800, height: 900 })
            compare(page.title, "Checking for updates")
            // Without updater.ini the check answers error.
            tryCompare(page.updateState, "checking", false)
            compare(page.updateState.result, 2)
            compare(page.title, "Checking for updates")
            verify(!text(page, "updateCard").visible)
            verify(!text(page, "upToDate").visible)
            verify(text(page, "checkForUpdatesRow").visible)
            verify(text(page, "versionCard").visible)
        }

        function test_updatePageByAnswer_data() {
            return [
                { tag: "update available", status: 200, document: "Version=999.0.0\n", result: 0,
                  card: true, check: false, row: false },
                { tag: "up to date", status: 200, document: "Version=0\n", result: 1,
                  card: false, check: true, row: true },
                { tag: "error", status: 404, document: "", result: 2, card: false, check: false, row: true }
            ]
        }
        function test_updatePageByAnswer(data) {
            testHost.answerUpdateCheck(data.status, data.document)
            const page = createTemporaryObject(updateComponent, root, { width: 800, height: 900 })
            tryCompare(page.updateState, "checking", false)
            compare(page.updateState.result, data.result)
            compare(page.title, "Checking for updates")
            compare(text(page, "updateCard").visible, data.card)
            compare(text(page, "downloadUpdateButton").visible, data.card)
            compare(text(page, "upToDate").visible, data.check)
            compare(text(page, "checkForUpdatesRow").visible, data.row)
            verify(text(page, "versionCard").visible)
        }
    }
}
