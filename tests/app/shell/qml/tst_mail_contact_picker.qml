import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1280
    height: 800

    ParticipantList {
        id: picked
    }

    SignalSpy {
        id: finished
        signalName: "finished"
    }

    TestCase {
        name: "MailContactPicker"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            finished.clear()
        }

        function openDialog(height) {
            root.height = height
            const component = Qt.createComponent("qrc:/Mervanta/Shell/qml/MailContactPickerDialog.qml")
            verify(component.status === Component.Ready, component.errorString())
            const dialog = createTemporaryObject(component, root, { selection: picked })
            finished.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        // 480 wide, 70 % of the window high within 320 to 620 (a window
        // too short for that squeezes the dialog into itself).
        function test_size_data() {
            return [
                { tag: "tall window", height: 1000, expected: 620 },
                { tag: "middle", height: 800, expected: 560 },
                { tag: "short window", height: 400, expected: 320 },
            ]
        }

        function test_size(data) {
            const dialog = openDialog(data.height)
            compare(dialog.title, Tr.selectContact)
            compare(dialog.contentItem.width, 480)
            compare(dialog.contentItem.implicitHeight, data.expected)
            if (data.height >= 800)
                compare(dialog.contentItem.height, data.expected)
            compare(dialog.contentItem.participants, picked)
            dialog.close()
            tryCompare(finished, "count", 1)
            root.height = 800
        }

        function test_answers_data() {
            return [
                { tag: "confirm", button: "mailContactPickerConfirm", confirmed: true },
                { tag: "cancel", button: "mailContactPickerCancel", confirmed: false },
                { tag: "escape", button: "", confirmed: false },
            ]
        }

        function test_answers(data) {
            const dialog = openDialog(800)
            if (data.button === "") {
                keyClick(Qt.Key_Escape)
            } else {
                const button = findChild(dialog.footer, data.button)
                verify(button !== null)
                mouseClick(button)
            }
            tryCompare(finished, "count", 1)
            compare(finished.signalArguments[0][0], data.confirmed)
        }
    }
}
