import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Input
import Mervanta.Settings
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: fieldComponent

        Item {
            id: holder

            property int pastes: 0
            property alias field: field
            property alias owner: owner

            anchors.fill: parent

            TextEditingController {
                id: owner
            }

            SpellCheckTextField {
                id: field

                width: 400
                controller: owner
                onPasteRequested: holder.pastes += 1
            }
        }
    }

    Component {
        id: capitalisingComponent

        Item {
            property alias field: field
            property alias owner: owner

            anchors.fill: parent

            TextEditingController {
                id: owner
            }
            AutoCapitalizeInput {
                id: capitalise
            }
            SpellCheckTextField {
                id: field

                width: 400
                controller: owner
                inputFormatters: [capitalise]
            }
        }
    }

    AutoCorrectState {
        id: replacements
    }

    TestCase {
        name: "SpellCheckFieldViews"
        when: windowShown

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            testHost.setEnglishWords(["the", "tea", "ten", "eh", "tech", "cat"])
            replacements.clearAll()
        }

        function cleanup() {
            testHost.setEnglishWords([])
            replacements.clearAll()
        }

        function test_typingReachesTheOwnerWithReplacements() {
            replacements.add("teh", "the")
            const holder = createTemporaryObject(fieldComponent, root)
            mouseClick(holder.field)
            typeText("teh cat")
            compare(holder.field.text, "the cat")
            compare(holder.owner.text, "the cat")
            compare(holder.owner.selectionExtent, 7)
            compare(holder.field.cursorPosition, 7)
            // In the middle of the text too.
            holder.owner.text = "saw teh cat"
            holder.field.cursorPosition = 7
            wait(0)
            keyClick(",")
            compare(holder.owner.text, "saw the, cat")
            compare(holder.owner.selectionExtent, 8)
        }

        function test_ownerTextIsShown() {
            const holder = createTemporaryObject(fieldComponent, root)
            holder.owner.text = "set by teh owner"
            compare(holder.field.text, "set by teh owner")
            compare(holder.field.cursorPosition, 16)
        }

        function test_ownersFormatterCapitalises() {
            const holder = createTemporaryObject(capitalisingComponent, root)
            mouseClick(holder.field)
            typeText("hi. there")
            compare(holder.owner.text, "Hi. There")
        }

        function test_rightClickOffersCorrections() {
            const holder = createTemporaryObject(fieldComponent, root)
            holder.owner.text = "cat teh"
            const field = holder.field
            const rect = field.positionToRectangle(5)
            mouseClick(field, rect.x + 2, rect.y + rect.height / 2, Qt.RightButton)
            const menu = field.contextMenu
            tryCompare(menu, "opened", true)
            const first = findChild(menu.contentItem, "spellCheckSuggestion_the")
            verify(first !== null)
            verify(findChild(menu.contentItem, "spellCheckAddToDictionary").visible)
            mouseClick(first)
            tryCompare(menu, "visible", false)
            compare(holder.owner.text, "cat the")
            compare(field.cursorPosition, 7)
        }

        function test_correctWordAndPaste() {
            const holder = createTemporaryObject(fieldComponent, root)
            holder.owner.text = "cat"
            const field = holder.field
            const rect = field.positionToRectangle(1)
            mouseClick(field, rect.x + 2, rect.y + rect.height / 2, Qt.RightButton)
            const menu = field.contextMenu
            tryCompare(menu, "opened", true)
            verify(!findChild(menu.contentItem, "spellCheckAddToDictionary").visible)
            mouseClick(findChild(menu.contentItem, "spellCheckPaste"))
            tryCompare(menu, "visible", false)
            compare(holder.pastes, 1)
            compare(holder.owner.text, "cat")
        }
    }
}
