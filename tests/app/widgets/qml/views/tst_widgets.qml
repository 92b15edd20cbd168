import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Attachments
import "../../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: sheetHostComponent
        ActionResultSheetHost {}
    }

    Component {
        id: overlayHolderComponent
        Item {
            anchors.fill: parent
            property alias overlay: overlay
            property int clicks: 0
            Button {
                objectName: "underneath"
                anchors.centerIn: parent
                text: "under"
                onClicked: parent.clicks += 1
            }
            LoadingOverlay { id: overlay }
        }
    }

    Component {
        id: dialogComponent
        ConfirmationDialog {
            title: "Export?"
            message: "Files leave the secure store."
            cancelLabel: "Cancel"
            confirmLabel: "Export"
        }
    }

    Component {
        id: exportConfirmationComponent
        ExportConfirmationHost {}
    }

    Component {
        id: switchComponent
        SwitchWidget {
            width: 300
            title: "Spell Checking"
        }
    }

    Component {
        id: checkBoxWidgetComponent
        CheckBoxWidget {
            width: 300
            title: "Sounds"
        }
    }

    Component {
        id: overlayComponent
        Item {
            width: 400
            height: 300
            DropFilesOverlay {}
        }
    }

    TestCase {
        name: "Widgets"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            widgetsHost.resetSheets()
        }

        function cleanup() {
            widgetsHost.setDark(false)
        }

        function visibleSheets(host) {
            const shown = []
            for (let i = 0; i < host.sheets.count; ++i) {
                const sheet = host.sheets.objectAt(i)
                if (sheet && sheet.visible)
                    shown.push(sheet)
            }
            return shown
        }

        function test_resultSheetsReplaceEachOther_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }

        function test_resultSheetsReplaceEachOther(data) {
            widgetsHost.setDark(data.dark)
            const host = createTemporaryObject(sheetHostComponent, root)
            compare(ModalManager.attached, true)
            ModalManager.showActionResults("Saved", "success")
            ModalManager.showActionResults("Not saved", "failure")
            ModalManager.showActionResults("Copied to clipboard", "success")
            tryCompare(host.sheets, "count", 1)
            tryVerify(() => visibleSheets(host).length === 1)
            const sheet = visibleSheets(host)[0]
            compare(sheet.objectName, "resultSheet_success")
            compare(findChild(sheet.contentItem, "resultSheetText").text, "Copied to clipboard")
            compare(sheet.y + sheet.height, root.height)
        }

        function test_processingThenOutcome() {
            const host = createTemporaryObject(sheetHostComponent, root)
            ModalManager.showActionResults("Working", "processing")
            tryVerify(() => visibleSheets(host).length === 1)
            ModalManager.showActionResults("Done", "success")
            tryVerify(() => host.sheets.count === 1 && visibleSheets(host).length === 1)
            compare(visibleSheets(host)[0].objectName, "resultSheet_success")
        }

        function test_tapOutsideClosesTheSheet() {
            const host = createTemporaryObject(sheetHostComponent, root)
            ModalManager.showActionResults("Saved", "success")
            tryVerify(() => visibleSheets(host).length === 1)
            mouseClick(root, 10, 10)
            tryCompare(host.sheets, "count", 0)
            ModalManager.showActionResults("Failed", "failure")
            tryCompare(host.sheets, "count", 1)
        }

        // Escape closes the sheet at once, so that the next click reaches
        // what lies under it.
        function test_escapeClosesTheSheetAndFreesTheNextClick() {
            const holder = createTemporaryObject(overlayHolderComponent, root)
            holder.overlay.visible = false
            const host = createTemporaryObject(sheetHostComponent, root)
            ModalManager.showActionResults("Group created", "success")
            tryVerify(() => visibleSheets(host).length === 1)
            tryVerify(() => host.sheets.objectAt(0).opened)
            keyClick(Qt.Key_Escape)
            tryCompare(host.sheets, "count", 0)
            const under = findChild(holder, "underneath")
            mouseClick(under)
            compare(holder.clicks, 1)
        }

        function test_noSheetsWithoutHost() {
            const host = createTemporaryObject(sheetHostComponent, root)
            host.destroy()
            tryCompare(ModalManager, "attached", false)
            ModalManager.showActionResults("Saved", "success")
            compare(ModalManager.count, 0)
        }

        function test_loadingOverlayShownTwiceHiddenOnce() {
            const holder = createTemporaryObject(overlayHolderComponent, root)
            holder.overlay.show()
            const layer = holder.overlay.layerItem
            verify(layer !== null)
            holder.overlay.show()
            compare(holder.overlay.layerItem, layer)
            // Input under the layer does not arrive.
            mouseClick(root, root.width / 2, root.height / 2)
            compare(holder.clicks, 0)
            holder.overlay.hide()
            compare(holder.overlay.shown, false)
            tryVerify(() => findChild(Overlay.overlay, "loadingOverlay") === null)
            mouseClick(root, root.width / 2, root.height / 2)
            compare(holder.clicks, 1)
        }

        function test_loadingOverlayProgressAndText() {
            const holder = createTemporaryObject(overlayHolderComponent, root)
            const values = { progress: 0.25, text: "Deleting" }
            holder.overlay.show(values)
            const bar = findChild(holder.overlay.layerItem, "loadingOverlayBar")
            verify(bar.visible)
            compare(bar.width, 280)
            compare(bar.children[0].width, 70)
            holder.overlay.hide()
        }

        function test_confirmationAnswers_data() {
            return [
                { tag: "confirm", button: "confirmationConfirm", expected: true },
                { tag: "cancel", button: "confirmationCancel", expected: false },
                { tag: "escape", button: "", expected: undefined },
                { tag: "tap outside", button: "outside", expected: undefined },
            ]
        }

        function test_confirmationAnswers(data) {
            const dialog = createTemporaryObject(dialogComponent, root)
            let result = "none"
            dialog.answered.connect(value => { result = value })
            dialog.ask()
            tryCompare(dialog, "opened", true)
            if (data.button === "")
                keyClick(Qt.Key_Escape)
            else if (data.button === "outside")
                mouseClick(root, 5, 5)
            else
                mouseClick(findChild(dialog.footer, data.button))
            tryCompare(dialog, "visible", false)
            compare(result, data.expected)
        }

        function test_dontShowAgainNeedsCallback() {
            const dialog = createTemporaryObject(dialogComponent, root, { dontShowAgain: "Don't show again" })
            dialog.ask()
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "dontShowAgainRow").visible, false)
            dialog.close()
        }

        function test_dontShowAgainStoresRequired() {
            const stored = []
            const dialog = createTemporaryObject(dialogComponent, root, {
                dontShowAgain: "Don't show again",
                dontShowAgainChecked: false,
                callback: required => { stored.push(required) }
            })
            dialog.ask()
            tryCompare(dialog, "opened", true)
            const box = findChild(dialog.contentItem, "dontShowAgainBox")
            verify(box.visible)
            mouseClick(box)
            compare(stored, [false])
            compare(box.value, true)
            // The dialog stays open.
            verify(dialog.visible)
            mouseClick(box)
            compare(stored, [false, true])
            compare(box.value, false)
            dialog.close()
        }

        // The export's question through the shell's dialog: ticking the box
        // stores "not required"; escape refuses, confirm lets it go on.
        function test_exportConfirmation_data() {
            return [
                { tag: "confirm", button: "confirmationConfirm", answer: "confirmed" },
                { tag: "escape", button: "", answer: "refused" },
            ]
        }

        function test_exportConfirmation(data) {
            const host = createTemporaryObject(exportConfirmationComponent, root)
            widgetsHost.askExportConfirmation()
            const dialog = findChild(host, "exportConfirmation")
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "confirmationMessage").text, "In the clear.")
            mouseClick(findChild(dialog.contentItem, "dontShowAgainBox"))
            compare(widgetsHost.storedRequired, [false])
            compare(widgetsHost.exportAnswer, "")
            if (data.button === "")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(dialog.footer, data.button))
            tryCompare(widgetsHost, "exportAnswer", data.answer)
        }

        function test_toggleShowsTheHandlersLateAnswer() {
            const row = createTemporaryObject(switchComponent, root, { value: false })
            const requests = []
            row.changeHandler = wanted => { requests.push(wanted) }
            const toggle = findChild(row, "toggleSwitch")
            mouseClick(toggle)
            compare(requests, [true])
            compare(toggle.checked, false)
            row.answer(true)
            compare(toggle.checked, true)
        }

        // The switch and the check box toggle themselves (assistive
        // technology hears an on/off control), yet show the owner's value:
        // a toggle by the keyboard's Space, or by a reader's action (which
        // flips the control without a click), asks the owner, and the old
        // value shows until the answer.
        function test_toggleByKeyOrReaderAsksTheOwner_data() {
            return [
                { tag: "switch, Space", component: switchComponent, control: "toggleSwitch", key: true },
                { tag: "switch, reader", component: switchComponent, control: "toggleSwitch", key: false },
                { tag: "check box, Space", component: checkBoxWidgetComponent, control: "toggleCheckBox", key: true },
                { tag: "check box, reader", component: checkBoxWidgetComponent, control: "toggleCheckBox", key: false },
            ]
        }

        function test_toggleByKeyOrReaderAsksTheOwner(data) {
            const row = createTemporaryObject(data.component, root, { value: false })
            const requests = []
            row.changeHandler = wanted => { requests.push(wanted) }
            const control = findChild(row, data.control)
            verify(control.checkable)
            if (data.key) {
                control.forceActiveFocus()
                keyClick(Qt.Key_Space)
            } else {
                control.toggle()
            }
            compare(requests, [true])
            compare(control.checked, false)
            row.answer(true)
            compare(control.checked, true)
            // And back: the owner refuses, the control stays on.
            if (data.key)
                keyClick(Qt.Key_Space)
            else
                control.toggle()
            compare(requests, [true, false])
            compare(control.checked, true)
        }

        function test_toggleAnswers_data() {
            return [
                { tag: "accepted", answer: wanted => wanted, shown: true },
                { tag: "refused", answer: wanted => !wanted, shown: false },
                { tag: "promise", answer: wanted => Promise.resolve(wanted), shown: true },
            ]
        }

        function test_toggleAnswers(data) {
            for (const component of [switchComponent, checkBoxWidgetComponent]) {
                const row = createTemporaryObject(component, root, { value: false, changeHandler: data.answer })
                const control = row.type === "checkbox" ? findChild(row, "toggleCheckBox") : findChild(row, "toggleSwitch")
                mouseClick(control)
                tryCompare(row, "shownValue", data.shown)
            }
        }

        function test_toggleFollowsANewFieldValueOnly() {
            const row = createTemporaryObject(switchComponent, root, { value: false, changeHandler: wanted => wanted })
            mouseClick(findChild(row, "toggleSwitch"))
            compare(row.shownValue, true)
            // The owner gives the same field value again: the user's value stays.
            row.value = false
            compare(row.shownValue, true)
            row.value = true
            row.value = false
            compare(row.shownValue, false)
        }

        // The same text in both themes, each in its own colours, inside a
        // 10-pixel margin.
        function test_dropOverlayInBothThemes() {
            for (const dark of [false, true]) {
                widgetsHost.setDark(dark)
                const theme = dark ? AppThemes.darkTheme : AppThemes.lightTheme
                const holder = createTemporaryObject(overlayComponent, root)
                const overlay = holder.children[0]
                const box = overlay.children[0]
                compare(box.x, 10)
                compare(box.y, 10)
                compare(box.width, 380)
                compare(box.radius, 12)
                compare(box.border.width, 2)
                compare(box.color, theme.secondary)
                compare(box.border.color, theme.primary)
                const label = findChild(holder, "dropFilesText")
                compare(label.text, "Drop files here")
                compare(label.color, theme.onPrimary)
                compare(label.padding, 20)
                verify(!overlay.enabled)
            }
        }
    }
}
