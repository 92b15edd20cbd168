import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Settings
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The call settings, report, about and security pages as a user sees them:
// the TURN password row's dots and its masked dialog with the eye button,
// the licence list in file order, and the security pages' numbers, accents,
// strength figure, tiles that cannot be tapped and a theme switch that
// changes only colours.
Item {
    id: root
    width: 800
    height: 900

    Component { id: routingComponent; CallRouting { route: null } }
    Component { id: licenseComponent; LicenseInfo { route: null } }
    Component { id: overviewComponent; CryptoLevelExplanation { route: null } }
    Component { id: tlsComponent; CryptoLevelExplanationTls { route: null } }
    Component { id: encryptionComponent; CryptoLevelExplanationEncryption { route: null } }
    Component { id: pqComponent; CryptoLevelExplanationPQ { route: null } }
    Component { id: keyExchangeComponent; KeyExchangeInfo { route: null } }

    TestCase {
        name: "CallReportViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function cleanup() {
            testHost.setTurnList([])
            testHost.setDark(false)
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        // Every text shown under `item`, in tree order (the glow's white
        // copies are part of the glow).
        function texts(item, out) {
            if (item.objectName === "glowCopy")
                return out
            if (item.text !== undefined && typeof item.text === "string" && item.visible)
                out.push(item.text)
            const children = item.children || []
            for (let i = 0; i < children.length; ++i)
                texts(children[i], out)
            return out
        }

        function test_turnPasswordDotsAndMaskedDialog() {
            testHost.setTurnList(["ann", "s3cret", "turn.example:3478"])
            const page = createTemporaryObject(routingComponent, root, { width: 800, height: 900 })
            const row = child(page, "turnPasswordRow")
            tryCompare(row, "visible", true)
            compare(child(row, "entryValue").text, "......")
            compare(child(page, "turnUrlRow").value, "turn.example:3478")
            mouseClick(row)
            const dialog = page.valueDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.field.echoMode, TextInput.Password)
            compare(dialog.field.text, "s3cret")
            const eye = child(dialog.contentItem, "configValueEye")
            verify(eye.visible)
            mouseClick(eye)
            compare(dialog.field.echoMode, TextInput.Normal)
            dialog.close()
            tryCompare(dialog, "visible", false)

            // Peer to peer cannot be ticked while media relay is off.
            testHost.setTurnList([])
            tryCompare(child(page, "turnPasswordRow"), "visible", false)
            compare(page.routingState.setPeerToPeer(true), false)
        }

        function test_licenceListInFileOrder() {
            const page = createTemporaryObject(licenseComponent, root, { width: 800, height: 900 })
            tryCompare(page.licenses, "count", 3)
            const list = child(page, "licenseList")
            verify(list.visible)
            compare(child(page, "licenseSpinner").visible, false)
            const names = []
            for (let i = 0; i < 3; ++i)
                names.push(page.licenses.data(page.licenses.index(i, 0), 257))
            compare(names, ["libzip4", "libsodium23", "libqt6core6"])
        }

        function test_emptyLicenceListKeepsTheSpinner() {
            testHost.writeSbom('{"packages": []}')
            const page = createTemporaryObject(licenseComponent, root, { width: 800, height: 900 })
            wait(50)
            compare(page.licenses.count, 0)
            verify(child(page, "licenseSpinner").visible)
            testHost.writeSbom('{"packages": [{"name": "libzip4", "version": "1.7.3-1"}, '
                               + '{"name": "libsodium23", "version": "1.0.18-1"}, '
                               + '{"name": "libqt6core6", "version": "6.4.2"}]}')
        }

        function test_layerNumbersAndAccents() {
            const overview = createTemporaryObject(overviewComponent, root, { width: 800, height: 900 })
            const primary = AppThemes.lightTheme.primary
            const accents = [Qt.color("#0071CE"), primary, Qt.color("#34C759")]
            for (let n = 1; n <= 3; ++n) {
                const tile = child(overview, "cryptoTile" + n)
                compare(tile.number, n)
                verify(Qt.colorEqual(tile.accent, accents[n - 1]), "tile " + n)
                verify(child(tile, "cryptoTileChevron").visible, "chevron " + n)
            }
            const pages = [tlsComponent, encryptionComponent, pqComponent]
            for (let n = 1; n <= 3; ++n) {
                const page = createTemporaryObject(pages[n - 1], root, { width: 800, height: 900 })
                const number = child(page, "cryptoHeaderNumber")
                compare(number.number, n)
                verify(Qt.colorEqual(number.accent, accents[n - 1]), "header " + n)
            }
            const encryption = createTemporaryObject(encryptionComponent, root, { width: 800, height: 900 })
            compare(child(encryption, "cryptoStrength").text, "256")
        }

        function test_keyExchangeTilesIgnoreTaps() {
            const page = createTemporaryObject(keyExchangeComponent, root, { width: 800, height: 900 })
            for (let n = 1; n <= 3; ++n) {
                const tile = child(page, "keyTile" + n)
                verify(!tile.tappable)
                compare(child(tile, "cryptoTileChevron").visible, false)
                // A tap does nothing (a tap on a tappable tile would push).
                mouseClick(tile)
            }
        }

        function test_themeSwitchChangesOnlyColours() {
            for (const component of [overviewComponent, pqComponent, keyExchangeComponent]) {
                testHost.setDark(false)
                const page = createTemporaryObject(component, root, { width: 800, height: 900 })
                const light = texts(page, [])
                testHost.setDark(true)
                compare(texts(page, []), light)
            }
        }

        // The visible children of `item` that take room, top to bottom.
        function shownChildren(item) {
            const out = []
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.visible && c.height > 0 && c.width > 0)
                    out.push(c)
            }
            return out.sort((a, b) => a.y - b.y)
        }

        function isColumn(item) {
            const type = item.toString()
            return type.startsWith("QQuickColumnLayout") || type.startsWith("QQuickColumn(")
                || type.startsWith("QQuickColumn_")
        }
        function isGlowText(item) {
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === "glowCopy")
                    return true
            }
            return false
        }

        // Every column under `item` stacks its children without overlap,
        // and every row or box in a column holds its children within its
        // own height (nothing of a row is drawn over the next one).
        function checkStacking(page, item, where) {
            if (!item.visible || isGlowText(item))
                return
            if (isColumn(item)) {
                const rows = shownChildren(item)
                for (let i = 1; i < rows.length; ++i)
                    verify(rows[i].y >= rows[i - 1].y + rows[i - 1].height - 0.5,
                           where + ": " + rows[i] + " overlaps " + rows[i - 1])
                for (const row of rows) {
                    if (isGlowText(row))
                        continue
                    for (const part of shownChildren(row))
                        verify(part.y >= -0.5 && part.y + part.height <= row.height + 0.5,
                               where + ": " + part + " reaches out of " + row + " (" + part.y + ", "
                               + part.height + " in " + row.height + ")")
                }
            }
            for (let i = 0; i < item.children.length; ++i)
                checkStacking(page, item.children[i], where)
        }
        function checkMarks(page, item, where) {
            for (const name of ["cryptoNumber", "cryptoHeaderNumber", "cryptoTileChevron"]) {
                const marks = []
                const collect = (node) => {
                    if (node.objectName === name && node.visible)
                        marks.push(node)
                    for (let i = 0; i < node.children.length; ++i)
                        collect(node.children[i])
                }
                collect(item)
                for (const mark of marks) {
                    // The mark's row is its parent; the mark is centred in it
                    // (a mark standing alone in the page's column has none).
                    const row = mark.parent
                    if (row === item)
                        continue
                    const centre = mark.y + mark.height / 2
                    verify(Math.abs(centre - row.height / 2) < 1, where + ": " + name + " off its row's centre")
                    verify(row.height < 2 * Math.max(mark.height, 26) + 20, where + ": " + name + "'s row is "
                           + row.height + " high")
                }
            }
        }

        // The security pages at a narrow and a wide size: rows and boxes
        // stack without overlap (a tile's badge under its first row, a
        // heading's icon beside it), and the last box can be scrolled fully
        // into view, 16 pixels above the page's bottom.
        function test_securityPagesStackWithoutOverlap_data() {
            return [
                { tag: "overview", component: overviewComponent },
                { tag: "tls", component: tlsComponent },
                { tag: "encryption", component: encryptionComponent },
                { tag: "pq", component: pqComponent },
                { tag: "key exchange", component: keyExchangeComponent }
            ]
        }
        function test_securityPagesStackWithoutOverlap(data) {
            for (const size of [[480, 800], [1280, 800]]) {
                const where = data.tag + " at " + size[0]
                const page = createTemporaryObject(data.component, root, { width: size[0], height: size[1] })
                waitForRendering(page)
                const flick = child(page, "cryptoScroll")
                const column = flick.contentItem.children[0]
                const boxes = shownChildren(column)
                for (let i = 1; i < boxes.length; ++i)
                    verify(boxes[i].y >= boxes[i - 1].y + boxes[i - 1].height - 0.5,
                           where + ": item " + i + " overlaps the one above")
                checkStacking(page, column, where)
                checkMarks(page, column, where)
                const last = boxes[boxes.length - 1]
                verify(flick.contentHeight >= column.y + last.y + last.height + 16 - 0.5,
                       where + ": the last box ends under the page's bottom")
                page.destroy()
            }
        }
    }
}
