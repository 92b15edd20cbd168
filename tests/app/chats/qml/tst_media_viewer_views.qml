import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Attachments
import Mervanta.Chats
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The media viewers as the router opens them over Ben's conversation: the
// keys (Escape closes, other keys do nothing, also once the export
// confirmation over the viewer has closed; Escape closes the export's
// success sheet over a viewer, and only it), the button row with named
// buttons, the picture and the PDF's first page drawn, a video that cannot
// be played leaving the black player area with its controls, and the
// player's controls named by the catalogue.
Item {
    id: root
    width: 1000
    height: 700

    // The export confirmation and the export sheets, as the root view has
    // them.
    ExportConfirmationHost {
        id: exportConfirmations
    }
    ExportSheetHost {
        id: exportSheets
    }

    TestCase {
        name: "MediaViewerViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        // A sheet a failed test left open would take the next test's clicks.
        function cleanup() {
            for (let i = exportSheets.sheets.count - 1; i >= 0; --i)
                exportSheets.sheets.objectAt(i).close()
            tryCompare(exportSheets.sheets, "count", 0)
        }

        function openViewer(kind, file, asksToExport) {
            const route = chatHost.openViewer(kind, asksToExport === true)
            compare(route.error, "")
            const component = Qt.createComponent("qrc:/Mervanta/Chats/media/qml/" + file)
            verify(component.status === Component.Ready, component.errorString())
            const view = createTemporaryObject(component, root, { route: route, width: root.width, height: root.height })
            verify(view !== null)
            tryVerify(() => view.activeFocus, 5000)
            return { route: route, view: view }
        }

        function test_keys_data() {
            return [
                { tag: "picture", kind: "image", file: "ImageViewer.qml" },
                { tag: "video", kind: "video", file: "VideoViewer.qml" },
                { tag: "pdf", kind: "pdf", file: "PdfViewer.qml" },
            ]
        }
        function test_keys(data) {
            const opened = openViewer(data.kind, data.file)
            const location = opened.route.location
            verify(location.endsWith("/media/" + data.kind), location)
            for (const key of [Qt.Key_A, Qt.Key_Space, Qt.Key_Return, Qt.Key_Left])
                keyClick(key)
            compare(chatHost.chatsTopLocation(), location)
            keyClick(Qt.Key_Escape)
            compare(chatHost.chatsTopLocation(), "/conversations/" + chatHost.benUid())
        }

        // Escape with the export confirmation open answers the dialog, not
        // the viewer under it. A dialog that closes leaves the focus with
        // the window's content item; the viewer takes it back, so Escape
        // then closes it. A confirmed export shows its success sheet over
        // the viewer: Escape closes the sheet and leaves the viewer, and the
        // next Escape closes the viewer.
        function test_escapeClosesTheViewerAfterTheExportConfirmation_data() {
            const rows = []
            for (const viewer of [["picture", "image", "ImageViewer.qml"], ["video", "video", "VideoViewer.qml"],
                                  ["pdf", "pdf", "PdfViewer.qml"]]) {
                for (const answer of ["confirmationConfirm", "confirmationCancel", "escape"])
                    rows.push({ tag: viewer[0] + " " + answer, kind: viewer[1], file: viewer[2], answer: answer })
            }
            return rows
        }
        function test_escapeClosesTheViewerAfterTheExportConfirmation(data) {
            const opened = openViewer(data.kind, data.file, true)
            const dialog = findChild(exportConfirmations, "exportConfirmation")
            verify(dialog !== null)
            mouseClick(findChild(opened.view, "viewerExport"))
            tryCompare(dialog, "opened", true)
            if (data.answer === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(dialog.footer, data.answer))
            tryCompare(dialog, "visible", false)
            if (data.answer === "confirmationConfirm") {
                tryCompare(exportSheets.sheets, "count", 1)
                const sheet = exportSheets.sheets.objectAt(0)
                compare(sheet.sheetState, "success")
                tryCompare(sheet, "opened", true)
                keyClick(Qt.Key_Escape)
                tryCompare(exportSheets.sheets, "count", 0)
                compare(chatHost.chatsTopLocation(), opened.route.location, "the viewer is still open")
            } else {
                compare(exportSheets.sheets.count, 0)
            }
            tryVerify(() => opened.view.activeFocus, 5000, "the viewer has the keys again")
            keyClick(Qt.Key_A)
            compare(chatHost.chatsTopLocation(), opened.route.location)
            keyClick(Qt.Key_Escape)
            compare(chatHost.chatsTopLocation(), "/conversations/" + chatHost.benUid())
        }

        function test_buttonRow_data() {
            return [
                { tag: "picture", kind: "image", file: "ImageViewer.qml", print: false },
                { tag: "video", kind: "video", file: "VideoViewer.qml", print: false },
                { tag: "pdf", kind: "pdf", file: "PdfViewer.qml", print: true },
            ]
        }
        function test_buttonRow(data) {
            const view = openViewer(data.kind, data.file).view
            const names = ["viewerBack", "viewerOpenExternal", "viewerPrint", "viewerExport", "viewerShare"]
            let x = -1
            for (const name of names) {
                const button = findChild(view, name)
                verify(button !== null, name)
                if (name === "viewerPrint" && !data.print) {
                    verify(!button.visible)
                    continue
                }
                verify(button.visible, name)
                verify(button.Accessible.name !== "", name)
                const left = button.mapToItem(view, 0, 0).x
                verify(left > x, name)
                x = left
            }
            const back = findChild(view, "viewerBack")
            mouseClick(back)
            compare(chatHost.chatsTopLocation(), "/conversations/" + chatHost.benUid())
        }

        function test_pictureAndFirstPageAreDrawn() {
            const picture = findChild(openViewer("image", "ImageViewer.qml").view, "picture")
            tryCompare(picture, "status", Image.Ready)
            verify(picture.width > 0 && picture.height > 0)
            compare(picture.width / picture.height, 40 / 30)

            const pdf = openViewer("pdf", "PdfViewer.qml").view
            compare(pdf.pages.pageCount, 1)
            const page = findChild(pdf, "pdfPage0")
            verify(page !== null)
            tryCompare(page, "status", Image.Ready)
            compare(page.width, pdf.width)
        }

        // Red pixels in rows [top, bottom) of the view's picture.
        function redIn(image, top, bottom) {
            let red = 0
            for (let y = Math.max(0, top); y < Math.min(image.height, bottom); y += 2) {
                for (let x = 0; x < image.width; x += 2) {
                    const c = image.pixel(x, y)
                    if (c.r > 0.8 && c.g < 0.3 && c.b < 0.3)
                        ++red
                }
            }
            return red
        }

        // A document of three pages opens at the top of its first page (its
        // title band shows at the top of the pane) and scrolls to the third.
        function test_pdfOpensAtTheTopOfItsFirstPage() {
            const pdf = openViewer("pdf3", "PdfViewer.qml").view
            tryCompare(pdf.pages, "pageCount", 3)
            const first = findChild(pdf, "pdfPage0")
            tryCompare(first, "status", Image.Ready)
            waitForRendering(pdf)
            wait(100)
            const list = findChild(pdf, "pdfPages")
            compare(list.contentY, list.originY)
            const shown = grabImage(pdf)
            verify(redIn(shown, 0, shown.height / 8) > 100, "the first page's title band shows at the top")
            list.positionViewAtIndex(2, ListView.Beginning)
            tryVerify(() => findChild(pdf, "pdfPage2") !== null && findChild(pdf, "pdfPage2").status === Image.Ready)
            const last = findChild(pdf, "pdfPage2")
            verify(last !== null)
            waitForRendering(pdf)
            const third = grabImage(pdf)
            const at = last.mapToItem(pdf, 0, 0)
            verify(at.y + last.height / 16 > 0 && at.y < pdf.height / 2, "the third page's top is in view (" + at.y + ")")
            verify(redIn(third, at.y, at.y + last.height / 8) > 100, "the third page is drawn")
        }

        // The route stack makes a page hidden and shows it after its
        // transition: a viewer whose first page was drawn meanwhile still
        // shows that page from its top once it shows (a hidden list lays
        // nothing out; it was left far above its first page, all black).
        function test_pdfMadeHiddenOpensAtItsTop() {
            const route = chatHost.openViewer("pdf3", false)
            const component = Qt.createComponent("qrc:/Mervanta/Chats/media/qml/PdfViewer.qml")
            // Hidden, and sized only after its rows were made, as the stack
            // does it.
            const pdf = createTemporaryObject(component, root, { route: route, visible: false })
            tryCompare(pdf.pages, "pageCount", 3)
            tryVerify(() => findChild(pdf, "pdfPage0") !== null)
            pdf.width = root.width
            pdf.height = root.height
            tryVerify(() => findChild(pdf, "pdfPage0").status === Image.Ready)
            wait(100)
            pdf.visible = true
            waitForRendering(pdf)
            wait(100)
            const list = findChild(pdf, "pdfPages")
            compare(list.contentY, list.originY)
            const first = findChild(pdf, "pdfPage0")
            compare(first.mapToItem(pdf, 0, 0).y, 0)
            const shown = grabImage(pdf)
            verify(redIn(shown, 0, shown.height / 8) > 100, "the first page's title band shows at the top")
        }

        // Bytes no reader can use show the viewer's failure text, not a
        // black pane.
        function test_unreadablePdfShowsTheFailure() {
            const pdf = openViewer("brokenpdf", "PdfViewer.qml").view
            verify(pdf.pages.failed)
            const failure = findChild(pdf, "pdfFailed")
            verify(failure !== null)
            verify(failure.visible)
            verify(failure.text !== "")
        }

        function test_unplayableVideoLeavesTheBlackAreaAndControls() {
            const view = openViewer("video", "VideoViewer.qml").view
            tryVerify(() => view.player.opened, 30000)
            verify(view.player.failed)
            verify(!view.player.playing)
            compare(view.color, Qt.color("black"))
            verify(findChild(view, "videoPlayPause").visible)
            verify(findChild(view, "videoSeek").visible)
            verify(findChild(view, "videoVolume").visible)
            mouseClick(findChild(view, "videoPlayPause"))
            verify(!view.player.playing)
        }

        // The player's controls are named by the catalogue's player texts,
        // as tooltip and accessible name.
        function test_playerControlsAreNamedByTheCatalogue() {
            const view = openViewer("video", "VideoViewer.qml").view
            const texts = createTemporaryQmlObject("import Mervanta.Chats; ChatTexts {}", root)
            const expected = { videoPlayPause: texts.play, videoSeek: texts.playbackPosition, videoVolume: texts.volume }
            compare([texts.play, texts.pause, texts.playbackPosition, texts.volume], ["Play", "Pause", "Position", "Volume"])
            for (const name in expected) {
                const control = findChild(view, name)
                compare(control.Accessible.name, expected[name], name)
                compare(control.ToolTip.text, expected[name], name)
            }
        }
    }
}
