import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1000
    height: 700

    // A row whose field is a box of a given height.
    Component {
        id: boxRowComponent
        MailRecipientRow {
            id: boxRow
            property real fieldHeight: 40
            property real labelWidth: 40
            property int further: 2
            width: 600
            Rectangle { objectName: "label"; implicitWidth: boxRow.labelWidth; implicitHeight: 40 }
            Rectangle { objectName: "field"; implicitWidth: 10; implicitHeight: boxRow.fieldHeight }
            Rectangle { objectName: "picker"; implicitWidth: 40; implicitHeight: 40 }
            Repeater {
                model: boxRow.further
                Rectangle {
                    required property int index
                    objectName: "further" + index
                    implicitWidth: 40
                    implicitHeight: 40
                }
            }
        }
    }

    // The three address fields as the composer's header lays them out.
    Component {
        id: headerComponent
        Column {
            id: header
            property bool mirrored: false
            width: 600
            LayoutMirroring.enabled: header.mirrored
            LayoutMirroring.childrenInherit: true
            readonly property alias to: toField
            readonly property alias cc: ccField
            readonly property alias toRow: toRowItem
            readonly property alias toController: toText
            readonly property alias ccController: ccText
            MailAddressController { id: toText }
            MailAddressController { id: ccText }
            MailRecipientRow {
                id: toRowItem
                width: header.width
                height: implicitHeight
                rightToLeft: toRowItem.LayoutMirroring.enabled
                Item { implicitWidth: 40; implicitHeight: 40; Label { anchors.centerIn: parent; text: "To" } }
                MailRecipientField { id: toField; controller: toText; label: "To" }
                ToolButton { implicitWidth: 40; implicitHeight: 40; Accessible.name: "pick" }
                ToolButton { implicitWidth: 40; implicitHeight: 40; Accessible.name: "cc" }
                ToolButton { implicitWidth: 40; implicitHeight: 40; Accessible.name: "bcc" }
            }
            MailRecipientRow {
                width: header.width
                height: implicitHeight
                Item { implicitWidth: 40; implicitHeight: 40; Label { anchors.centerIn: parent; text: "Cc" } }
                MailRecipientField { id: ccField; controller: ccText; label: "Cc" }
                ToolButton { implicitWidth: 40; implicitHeight: 40; Accessible.name: "pick" }
            }
        }
    }

    Component {
        id: listComponent
        MailSuggestionList { width: 300 }
    }

    TestCase {
        name: "MailRecipientViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function child(parent, name) {
            for (let i = 0; i < parent.children.length; ++i) {
                if (parent.children[i].objectName === name)
                    return parent.children[i]
            }
            return null
        }

        function chips(field) {
            const found = []
            const items = field.flow.children
            for (let i = 0; i < items.length; ++i) {
                if (items[i].objectName === "mailRecipientChip")
                    found.push(items[i])
            }
            return found
        }

        function geometry(item) {
            return [item.x, item.y, item.width, item.height]
        }

        function test_rowLayout_data() {
            return [
                { tag: "to, one line", fieldHeight: 40, further: 2, rtl: false, stacked: false,
                  field: [40, 0, 440, 40], picker: [560, 0, 40, 40], further0: [480, 0, 40, 40] },
                { tag: "to, stacked", fieldHeight: 126, further: 2, rtl: false, stacked: true,
                  field: [40, 0, 520, 126], picker: [560, 3, 40, 40], further0: [560, 43, 40, 40] },
                { tag: "cc never stacks", fieldHeight: 200, further: 0, rtl: false, stacked: false,
                  field: [40, 0, 520, 200], picker: [560, 80, 40, 40] },
                { tag: "rtl", fieldHeight: 40, further: 2, rtl: true, stacked: false,
                  field: [120, 0, 440, 40], picker: [0, 0, 40, 40], further0: [80, 0, 40, 40] },
            ]
        }

        function test_rowLayout(data) {
            const row = createTemporaryObject(boxRowComponent, root,
                                              { fieldHeight: data.fieldHeight, further: data.further,
                                                rightToLeft: data.rtl })
            row.ensurePolished()
            compare(row.stacked, data.stacked)
            compare(geometry(child(row, "field")), data.field)
            compare(geometry(child(row, "picker")), data.picker)
            if (data.further0)
                compare(geometry(child(row, "further0")), data.further0)
            compare(child(row, "label").x, data.rtl ? 560 : 0)
            compare(row.implicitHeight, data.field[3])
        }

        function test_narrowRowGivesTheFieldNoWidth() {
            const row = createTemporaryObject(boxRowComponent, root, { width: 100 })
            row.ensurePolished()
            compare(child(row, "field").width, 0)
        }

        // A narrow field in a wide row reaches the row's end, at most 360;
        // a field wider than 360 keeps its width.
        function test_suggestionWidth_data() {
            return [
                { tag: "narrow field, span 300", width: 500, labelWidth: 200, expected: 300 },
                { tag: "narrow field, span over 360", width: 1000, labelWidth: 600, expected: 360 },
                { tag: "wide field", width: 600, labelWidth: 40, expected: 440 },
            ]
        }

        function test_suggestionWidth(data) {
            const row = createTemporaryObject(boxRowComponent, root,
                                              { width: data.width, labelWidth: data.labelWidth })
            row.ensurePolished()
            const field = child(row, "field")
            const span = data.width - data.labelWidth
            compare(row.suggestionWidth, Math.max(field.width, Math.min(span, 360)))
            compare(row.suggestionWidth, data.expected)
        }

        function test_suggestionListHeight() {
            const rows = []
            for (let i = 0; i < 10; ++i)
                rows.push({ id: "p" + i, alias: "p" + i + "@x.com", title: "P" + i, display: "P" + i,
                            group: false, own: false })
            const list = createTemporaryObject(listComponent, root, { suggestions: rows, available: 1000 })
            compare(list.listHeight, 280)
            list.available = 150
            compare(list.listHeight, 150)
            list.suggestions = rows.slice(0, 2)
            list.available = 1000
            tryCompare(list, "listHeight", 96)
        }

        // Key by key: separators make chips, the rest stays in the input,
        // and the controller lists every address after every keystroke.
        function test_typingSplits() {
            const header = createTemporaryObject(headerComponent, root)
            const field = header.to
            field.input.forceActiveFocus()
            const typed = "a@x.com,b@y.com;c@z"
            for (let i = 0; i < typed.length; ++i) {
                keyClick(typed[i])
                const expected = typed.slice(0, i + 1).split(/[,;]/).map(s => s.trim()).filter(s => s !== "")
                compare(header.toController.text, expected.join(", "), "after " + typed.slice(0, i + 1))
            }
            compare(field.fieldState.chips, ["a@x.com", "b@y.com"])
            compare(field.input.text, "c@z")
            compare(header.toController.text, "a@x.com, b@y.com, c@z")
            tryCompare(field.flow.children, "length", 4)
            compare(chips(field).length, 2)

            // Leaving the field turns what is typed into a chip.
            header.cc.input.forceActiveFocus()
            compare(field.fieldState.chips, ["a@x.com", "b@y.com", "c@z"])
            compare(field.input.text, "")

            // Tapping a chip puts it back into the input.
            waitForRendering(header)
            const first = chips(field)[0]
            mouseClick(first, 10, first.height / 2)
            compare(field.input.text, "a@x.com")
            verify(field.input.activeFocus)
            compare(header.toController.text, "b@y.com, c@z, a@x.com")
        }

        function dragChip(chip, target) {
            const start = chip.mapToItem(root, 10, chip.height / 2)
            const end = target.mapToItem(root, target.width - 20, target.height / 2)
            mousePress(root, start.x, start.y)
            for (let step = 1; step <= 10; ++step) {
                mouseMove(root, start.x + (end.x - start.x) * step / 10, start.y + (end.y - start.y) * step / 10,
                          -1, Qt.LeftButton)
            }
            mouseRelease(root, end.x, end.y)
        }

        function test_chipDrag() {
            const header = createTemporaryObject(headerComponent, root)
            header.toController.text = "a@x.com, b@y.com"
            header.ccController.text = "C@z.com"
            waitForRendering(header)
            compare(chips(header.to)[0].Accessible.name, "a@x.com, " + Tr.mailNotInDirectory("Mervanta"))

            dragChip(chips(header.to)[0], header.cc)
            compare(header.toController.text, "b@y.com")
            compare(header.ccController.text, "C@z.com, a@x.com")

            // Dropped back on its own field it stays where it was.
            waitForRendering(header)
            dragChip(chips(header.cc)[1], header.cc)
            compare(header.ccController.text, "C@z.com, a@x.com")
            compare(header.toController.text, "b@y.com")

            // The target already holds it in another case: it only leaves
            // the source.
            header.toController.text = "b@y.com, c@Z.com"
            waitForRendering(header)
            dragChip(chips(header.to)[1], header.cc)
            compare(header.toController.text, "b@y.com")
            compare(header.ccController.text, "C@z.com, a@x.com")
            for (const chip of chips(header.cc).concat(chips(header.to)))
                compare(chip.opacity, 1)
        }

        function popupOf(field) {
            for (let i = 0; i < field.data.length; ++i) {
                if (field.data[i].objectName === "mailSuggestionPopup")
                    return field.data[i]
            }
            return null
        }

        function entries(list) {
            const view = list.children[0]
            const found = []
            for (let i = 0; i < view.contentItem.children.length; ++i) {
                if (view.contentItem.children[i].objectName === "mailSuggestion")
                    found.push(view.contentItem.children[i])
            }
            return found
        }

        // The list hangs from the input's bottom start corner, as wide as
        // the row allows; the keyboard and a tap choose from it and the
        // input keeps the focus.
        function test_suggestions() {
            const header = createTemporaryObject(headerComponent, root)
            const field = header.to
            mailHost.suggest(field.fieldState, ["tom@x.com", "tina@x.com", "tx-team"])
            field.input.forceActiveFocus()
            keyClick("t")
            const popup = popupOf(field)
            tryCompare(popup, "visible", true)
            compare(field.fieldState.suggestions.length, 3)
            // (The row gives the list its width when it lays out, at the
            // next polish, which may come after the list is shown.)
            tryCompare(popup, "width", 440)
            verify(popup.height <= 280)
            tryVerify(() => popup.height > 0)
            // Once its opening transition has run.
            tryCompare(popup, "opened", true)
            const at = popup.contentItem.mapToItem(root, 0, 0)
            const corner = field.input.mapToItem(root, 0, field.input.height)
            compare(at.x, corner.x)
            compare(at.y, corner.y)

            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(field.fieldState.chips, ["tina@x.com"])
            compare(header.toController.text, "tina@x.com")
            tryCompare(popup, "visible", false)

            keyClick("t")
            keyClick("x")
            tryCompare(field.fieldState.suggestions, "length", 1)
            tryCompare(popup, "visible", true)
            waitForRendering(popup.contentItem)
            const entry = entries(popup.contentItem)[0]
            compare(entry.Accessible.name, "tx-team, " + Tr.group)
            mouseClick(entry)
            tryCompare(header.toController, "text",
                       "tina@x.com, first.tx-team@example.com, second.tx-team@example.com")
            verify(field.input.activeFocus)
            compare(field.input.text, "")
        }

        // A chip of a known address reads its name; an unknown one reads
        // the address and says it is not in the directory.
        function test_chipTexts() {
            mailHost.knowAddress("bob@x.example", "Bob Stone")
            const header = createTemporaryObject(headerComponent, root)
            header.ccController.text = "Bob@X.example, zed@y.example"
            const shown = chips(header.cc)
            compare(shown.length, 2)
            compare(shown[0].label, "Bob Stone")
            compare(shown[0].Accessible.name, "Bob Stone, Mervanta")
            compare(shown[1].label, "zed@y.example")
            compare(shown[1].Accessible.name, "zed@y.example, " + Tr.mailNotInDirectory("Mervanta"))
            verify(shown[0].foreground !== shown[1].foreground)
            // The delete button removes its chip.
            const remove = findChild(shown[1], "mailRecipientRemove")
            mouseClick(remove)
            compare(header.ccController.text, "Bob@X.example")
        }

        // Right to left the label stands at the right, the chips start at
        // the field's right edge and the list hangs from the input's bottom
        // right corner.
        function test_rightToLeft() {
            const header = createTemporaryObject(headerComponent, root, { mirrored: true })
            header.toController.text = "a@x.com"
            mailHost.suggest(header.to.fieldState, ["ann@x.com"])
            waitForRendering(header)
            header.toRow.ensurePolished()
            compare(header.to.x, 600 - 40 - header.to.width)
            const chip = chips(header.to)[0]
            compare(chip.x + chip.width, header.to.width)
            verify(header.to.input.x + header.to.input.width <= chip.x)

            header.to.input.forceActiveFocus()
            keyClick("a")
            const popup = popupOf(header.to)
            tryCompare(popup, "opened", true)
            const at = popup.contentItem.mapToItem(root, popup.contentItem.width, 0)
            const corner = header.to.input.mapToItem(root, header.to.input.width, header.to.input.height)
            compare(at.x, corner.x)
            compare(at.y, corner.y)
        }

        // A change from the other window rebuilds the chips and leaves the
        // focus where it is; any other outside change (a picker's result)
        // focuses the field.
        function test_outsideChanges() {
            const header = createTemporaryObject(headerComponent, root)
            header.cc.input.forceActiveFocus()
            keyClick("x")
            header.toController.remote = true
            header.toController.text = "r@x.com, s@y.com"
            header.toController.remote = false
            compare(header.to.fieldState.chips, ["r@x.com", "s@y.com"])
            verify(header.cc.input.activeFocus)
            compare(header.cc.input.text, "x")

            header.toController.text = "t@z.com"
            compare(header.to.fieldState.chips, ["t@z.com"])
            verify(header.to.input.activeFocus)
            // Leaving Cc committed what was typed there.
            compare(header.ccController.text, "x")
        }

        // Chips that wrap make the To row stack its actions and give the
        // field two buttons more.
        function test_wrappingChipsStackTheActions() {
            const header = createTemporaryObject(headerComponent, root)
            header.toController.text = "alpha@example.com"
            waitForRendering(header)
            header.toRow.ensurePolished()
            verify(!header.toRow.stacked)
            compare(header.to.width, 600 - 40 - 120)
            const many = []
            for (let i = 0; i < 8; ++i)
                many.push("someone" + i + "@example.com")
            header.toController.text = many.join(", ")
            tryVerify(() => header.toRow.stacked)
            compare(header.to.width, 600 - 40 - 40)
            verify(header.to.height >= 120)
        }
    }
}
