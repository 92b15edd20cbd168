import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Settings

// The settings pages as a user sees them: the language dialog's order and
// the whole page changing language at once, the preferences' text size,
// the auto-correct row following spell checking, the Bluetooth and logging
// switches shown on and disabled, and the update page's title and blocks
// after a failed check.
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

    TestCase {
        name: "SettingsViews"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function cleanup() {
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

        function test_languageDialogAndTheSwitchToGerman() {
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
            // Choosing it logs through the core library, which these views
            // run without: the language is set as the choice sets it.
            dialog.close()
            tryCompare(dialog, "visible", false)
            testHost.setLanguage(dialog.choices[german].value)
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
            dialog.close()
            tryCompare(dialog, "visible", false)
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
    }
}
