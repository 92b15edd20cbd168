import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: bodyComponent
        MailRichBodyView {
            width: 600
        }
    }
    Component {
        id: scrolledBodyComponent
        Flickable {
            id: flick
            property var paragraphs: []
            readonly property alias bodyView: scrolledBody
            width: 600
            height: 300
            clip: true
            contentWidth: width
            contentHeight: scrolledBody.height
            MailRichBodyView {
                id: scrolledBody
                width: flick.width
                body: flick.paragraphs
                format: ({ font: "Roboto", pixels: 16 })
            }
        }
    }
    Component {
        id: editorComponent
        Item {
            width: 700
            height: 400
            readonly property alias editor: editorView
            readonly property alias toolbar: strip
            MailEditorState { id: editorState }
            MailEditorToolbar {
                id: strip
                width: parent.width
                editorState: editorState
                textEdit: editorView.textEdit
            }
            MailEditorView {
                id: editorView
                y: strip.height
                width: parent.width
                editorState: editorState
                textAssist: false
            }
        }
    }

    Component {
        id: emojiComponent
        Column {
            width: 700
            readonly property alias editor: emojiEditor
            readonly property alias panel: emojiPanel
            MailEditorState { id: emojiState }
            MailEmojiPanel {
                id: emojiPanel
                width: parent.width
                editorState: emojiState
            }
            MailEditorView {
                id: emojiEditor
                width: parent.width
                editorState: emojiState
                textAssist: false
            }
        }
    }

    Component {
        id: assistComponent
        Item {
            width: 600
            height: 200
            readonly property alias editor: assisted
            MailEditorState { id: assistedState }
            MailEditorView {
                id: assisted
                width: parent.width
                editorState: assistedState
            }
        }
    }

    Component {
        id: scrollComponent
        Flickable {
            id: flick
            width: 600
            height: 200
            contentHeight: scrolled.height
            readonly property alias editor: scrolled
            MailEditorState { id: scrollState }
            MailEditorView {
                id: scrolled
                width: 600
                editorState: scrollState
                textAssist: false
                scrollView: flick
            }
        }
    }

    TestCase {
        name: "MailEditorViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function hostileBody(port) {
            return [
                { insert: "Hello " },
                { insert: "bold", attributes: { bold: true } },
                { insert: "\n" },
                { insert: "first" }, { insert: "\n", attributes: { list: "ordered" } },
                { insert: "second" }, { insert: "\n", attributes: { list: "ordered" } },
                { insert: { image: mailHost.pictureSource(40, 30) } },
                { insert: { image: "http://127.0.0.1:" + port + "/pixel.png" } },
                { insert: "\n" },
                { insert: "click", attributes: { link: "javascript:alert(1)" } },
                { insert: " and " },
                { insert: "site", attributes: { link: "example.org" } },
                { insert: "\n" }
            ]
        }

        // An inline picture of a body: a click hands its source on; a mouse
        // drag hands it on from the second pixel, a touch drag never.
        function test_inlineImageTapAndDrag() {
            const source = mailHost.pictureSource(80, 60)
            const view = createTemporaryObject(bodyComponent, root,
                                               { body: [{ insert: "Look " }, { insert: { image: source } },
                                                        { insert: "\n" }],
                                                 format: { font: "Roboto", pixels: 16, bullet: "disc",
                                                           numbering: "number-dot" } })
            verify(view)
            const tapped = createTemporaryObject(signalSpyComponent, root, { target: view, signalName: "inlineImageTapped" })
            const dragged = createTemporaryObject(signalSpyComponent, root, { target: view, signalName: "inlineImageDragged" })
            waitForRendering(view)
            const picture = findChild(view, "mailInlineImage")
            verify(picture)
            tryVerify(() => picture.width > 20 && picture.height > 10)
            const x = picture.width / 2
            const y = picture.height / 2
            mouseClick(picture, x, y)
            compare(tapped.count, 1)
            compare(tapped.signalArguments[0][0], source)

            mousePress(picture, x, y)
            mouseMove(picture, x + 1, y)
            compare(dragged.count, 0)
            mouseMove(picture, x + 3, y)
            mouseMove(picture, x + 6, y)
            mouseRelease(picture, x + 6, y)
            compare(dragged.count, 1)
            compare(dragged.signalArguments[0][1], source)

            const touch = touchEvent(picture)
            touch.press(0, picture, x, y).commit()
            touch.move(0, picture, x + 10, y).commit()
            touch.move(0, picture, x + 30, y).commit()
            touch.release(0, picture, x + 30, y).commit()
            compare(dragged.count, 1)
        }

        // The area a click opens a picture by lies over the picture as it
        // is drawn, also after a narrower view wraps it below the text.
        function test_inlineImageAreaFollowsTheLayout() {
            const view = createTemporaryObject(bodyComponent, root,
                                               { body: [{ insert: "Look " },
                                                        { insert: { image: mailHost.pictureSource(400, 100) } },
                                                        { insert: "\n" }],
                                                 format: { font: "Roboto", pixels: 16, bullet: "disc",
                                                           numbering: "number-dot" } })
            verify(view)
            const red = (pixel) => pixel.r > 0.7 && pixel.g < 0.2 && pixel.b < 0.2
            const check = (when) => {
                const area = findChild(view, "mailInlineImage")
                tryVerify(() => area.width > 100 && area.height > 30, 5000, when + ": " + area.width + "×" + area.height)
                waitForRendering(view)
                const image = grabImage(view)
                for (const [x, y] of [[3, 3], [area.width - 3, 3], [3, area.height / 2], [area.width - 3, area.height / 2]])
                    verify(red(image.pixel(area.x + x, area.y + y)), when + ": no picture at " + x + ", " + y
                                                                    + " of the area at " + area.x + ", " + area.y)
            }
            check("beside the text")
            view.width = 300
            check("wrapped below it")
        }

        // A hostile body shows its bold run, its markers and its picture,
        // blocks the remote picture without connecting, and its javascript:
        // link opens nothing.
        function test_bodyView() {
            const port = mailHost.listen()
            const view = createTemporaryObject(bodyComponent, root,
                                               { body: hostileBody(port),
                                                 format: { font: "Roboto", pixels: 16, bullet: "disc",
                                                           numbering: "lowercase-letter-dot" } })
            verify(view)
            const state = view.editorState
            mailHost.catchLinks(state)
            waitForRendering(view)
            compare(view.bodyText.getText(0, 10), "Hello bold")
            const markers = findChild(view, "mailListMarkers").markers()
            compare(markers.length, 2)
            compare(markers[0].text, "a.")
            compare(markers[1].text, "b.")
            const embeds = state.embeds
            compare(embeds.length, 2)
            compare(embeds[0].kind, "image")
            compare(embeds[1].kind, "blocked")
            wait(200)
            compare(mailHost.connections(), 0)

            const text = view.bodyText.text
            const clickAt = (word) => {
                const rect = view.bodyText.positionToRectangle(text.indexOf(word) + 1)
                mouseClick(view.bodyText, rect.x + 1, rect.y + rect.height / 2)
            }
            clickAt("click")
            compare(mailHost.openedLinks(), [])
            clickAt("site")
            compare(mailHost.openedLinks(), ["https://example.org"])
        }

        // A long body (loaded once the view has its width) shows its start
        // in the frame after the view is made, then the rest in the frames
        // after; in the end it shows whole and its text item is as tall as
        // all its paragraphs.
        function test_longBodyShowsWhole() {
            const body = []
            let whole = ""
            for (let i = 1; i <= 2000; ++i) {
                body.push({ insert: "Paragraph " + i + " of the quarterly report\n" })
                whole += body[body.length - 1].insert
            }
            const view = createTemporaryObject(bodyComponent, root,
                                               { body: body, format: { font: "Roboto", pixels: 16 } })
            verify(view)
            waitForRendering(view)
            verify(view.bodyText.text.startsWith("Paragraph 1 of the quarterly report"), view.bodyText.text.slice(0, 40))
            tryVerify(() => !view.editorState.loading, 10000)
            const text = view.bodyText.text
            verify(text.trim().endsWith("Paragraph 2000 of the quarterly report"), text.slice(-40))
            compare(view.editorState.body.map(op => op.insert).join(""), whole)
            const last = view.bodyText.positionToRectangle(text.length - 2)
            verify(last.y > 2000 * 16, last.y)
            verify(view.height >= last.y + last.height, view.height)
        }

        // What the last pieces of a long body bring works as at its start:
        // an ordered list numbered on across pieces, a selection from the
        // first line to the last, a link and an inline picture at its end.
        function test_longBodyEndWorks() {
            const paragraphs = []
            for (let i = 1; i <= 600; ++i)
                paragraphs.push({ insert: "Paragraph " + i + " of the quarterly report\n" })
            for (let i = 1; i <= 400; ++i) {
                paragraphs.push({ insert: "Item " + i + " of the long list" })
                paragraphs.push({ insert: "\n", attributes: { list: "ordered" } })
            }
            const source = mailHost.pictureSource(80, 60)
            paragraphs.push({ insert: { image: source } })
            paragraphs.push({ insert: "\nThe end: " })
            paragraphs.push({ insert: "site", attributes: { link: "example.org" } })
            paragraphs.push({ insert: "\n" })
            const flick = createTemporaryObject(scrolledBodyComponent, root, { paragraphs: paragraphs })
            verify(flick)
            const view = flick.bodyView
            mailHost.catchLinks(view.editorState)
            waitForRendering(flick)
            tryVerify(() => !view.editorState.loading, 10000)
            const edit = view.bodyText
            // The lines' heights are measured ahead of the reader; once they
            // all are, the end is drawn where it was scrolled to.
            tryVerify(() => edit.measured(), 10000)

            const markers = findChild(view, "mailListMarkers").markers()
            compare(markers.length, 400)
            compare(markers[0].text, "1.")
            compare(markers[399].text, "400.")

            const text = edit.text
            edit.select(0, text.length)
            verify(edit.selectedText.startsWith("Paragraph 1 of"), edit.selectedText.slice(0, 20))
            verify(edit.selectedText.trim().endsWith("The end: site"), edit.selectedText.slice(-20))
            edit.deselect()

            flick.contentY = flick.contentHeight - flick.height
            waitForRendering(flick)
            const picture = findChild(view, "mailInlineImage")
            verify(picture)
            tryVerify(() => picture.width > 20 && picture.height > 10)
            const opened = mailHost.openedLinks().length
            const at = edit.positionToRectangle(text.indexOf("site") + 1)
            mouseClick(edit, at.x + 1, at.y + at.height / 2)
            compare(mailHost.openedLinks().slice(opened), ["https://example.org"])
        }

        // A view closed while its body is still loading stops loading it.
        function test_closedWhileLoading() {
            const body = []
            for (let i = 1; i <= 3000; ++i)
                body.push({ insert: "Paragraph " + i + " of the quarterly report\n" })
            const view = createTemporaryObject(bodyComponent, root,
                                               { body: body, format: { font: "Roboto", pixels: 16 } })
            verify(view)
            verify(view.editorState.loading)
            let gone = false
            view.Component.destruction.connect(() => { gone = true })
            view.destroy()
            tryVerify(() => gone)
            // Frames after it went: nothing is loaded into what is gone.
            const probe = createTemporaryObject(bodyComponent, root, { body: [{ insert: "short\n" }],
                                                                  format: { font: "Roboto", pixels: 16 } })
            waitForRendering(probe)
            compare(probe.bodyText.text.trim(), "short")
        }

        // A long body in a scrolled view lays out only the lines around
        // what is shown, wherever it is scrolled to; a mouse drag selects
        // across lines, a double click a word, and select all by key the
        // whole text, also the lines never laid out.
        function test_longBodySelectsWhatIsNotLaidOut() {
            const paragraphs = []
            for (let i = 1; i <= 3000; ++i)
                paragraphs.push({ insert: "Paragraph " + i + " of the quarterly report\n" })
            const flick = createTemporaryObject(scrolledBodyComponent, root, { paragraphs: paragraphs })
            verify(flick)
            const view = flick.bodyView
            const text = view.bodyText
            tryVerify(() => !view.editorState.loading, 10000)
            for (const place of [0.5, 1, 0]) {
                flick.contentY = (flick.contentHeight - flick.height) * place
                waitForRendering(flick)
                // 300 pixels shown and 200 above and below: about 21 lines.
                tryVerify(() => text.laidOutLines() > 5 && text.laidOutLines() < 30, 2000,
                          "laid out at " + place + ": " + text.laidOutLines())
            }

            const first = text.positionToRectangle(0)
            const third = text.positionToRectangle(text.text.indexOf("Paragraph 3 ") + 9)
            mousePress(text, first.x + 1, first.y + first.height / 2)
            mouseMove(text, third.x, third.y + third.height / 2, -1, Qt.LeftButton)
            mouseRelease(text, third.x, third.y + third.height / 2)
            compare(text.selectedText, "Paragraph 1 of the quarterly report\nParagraph 2 of the quarterly report\n"
                                       + "Paragraph")

            const word = text.positionToRectangle(text.text.indexOf("quarterly") + 2)
            mouseDoubleClickSequence(text, word.x, word.y + word.height / 2)
            compare(text.selectedText, "quarterly")

            verify(text.activeFocus)
            keySequence(StandardKey.SelectAll)
            compare(text.selectionStart, 0)
            compare(text.selectionEnd, text.length)
            verify(text.selectedText.endsWith("Paragraph 3000 of the quarterly report"), text.selectedText.slice(-40))
            verify(text.laidOutLines() < 30, text.laidOutLines())
        }

        // A background given in the mail is drawn behind its text, and a
        // selection is drawn where it is, in a colour that shows, in the
        // body as in the composer.
        function test_backgroundsAndSelectionShow() {
            const gap = "          "
            const view = createTemporaryObject(bodyComponent, root,
                                               { body: [{ insert: "a" },
                                                        { insert: gap, attributes: { background: "#ff0000" } },
                                                        { insert: "b\nc" + gap + "d\n" }],
                                                 format: { font: "Roboto", pixels: 16 } })
            verify(view)
            const text = view.bodyText
            tryVerify(() => text.length === 25)
            verify(text.selectionColor.a > 0.2, "selection colour " + text.selectionColor)
            const middle = (from, to) => {
                const a = text.positionToRectangle(from)
                const b = text.positionToRectangle(to)
                return Qt.point(text.x + (a.x + b.x) / 2, text.y + a.y + a.height / 2)
            }
            waitForRendering(view)
            tryVerify(() => text.measured())
            const red = middle(1, 11)
            const plain = middle(14, 24)
            let image = grabImage(view)
            const at = (point) => image.pixel(point.x, point.y)
            verify(at(red).r > 0.9 && at(red).g < 0.1 && at(red).b < 0.1, "behind the red gap: " + at(red))
            const blank = at(plain)
            text.select(14, 24)
            compare(text.selectedText, gap)
            let selected = blank
            tryVerify(() => {
                image = grabImage(view)
                selected = at(plain)
                return Math.abs(selected.r - blank.r) + Math.abs(selected.g - blank.g) + Math.abs(selected.b - blank.b) > 0.2
            }, 3000, "selected gap " + selected + " against " + blank + " in " + text.selectionColor)

            const composer = createTemporaryObject(editorComponent, root)
            verify(composer)
            verify(composer.editor.textEdit.selectionColor.a > 0.2,
                   "composer's selection colour " + composer.editor.textEdit.selectionColor)
        }

        // A long body in a scrolled view is drawn wherever it is scrolled
        // to, not only where it was first shown.
        function test_longBodyDrawsWhereScrolled() {
            const paragraphs = []
            for (let i = 1; i <= 2000; ++i)
                paragraphs.push({ insert: "Paragraph " + i + " of the quarterly report\n" })
            const flick = createTemporaryObject(scrolledBodyComponent, root, { paragraphs: paragraphs })
            verify(flick)
            tryVerify(() => flick.contentHeight > 2000 * 16)
            // Text is there when the left part of the view has pixels unlike
            // its blank right edge.
            const inked = () => {
                const image = grabImage(flick)
                const blank = image.pixel(flick.width - 2, 2)
                let count = 0
                for (let y = 0; y < flick.height; y += 3) {
                    for (let x = 0; x < 200; x += 2) {
                        if (Math.abs(image.pixel(x, y).r - blank.r) > 0.25)
                            ++count
                    }
                }
                return count > 50
            }
            waitForRendering(flick)
            verify(inked())
            for (const place of [0.5, 1]) {
                flick.contentY = (flick.contentHeight - flick.height) * place
                waitForRendering(flick)
                tryVerify(inked, 2000, "drawn at " + place)
            }
        }

        // A quoted list is indented one paragraph font size more than an
        // unquoted one, and its markers are drawn in the secondary colour,
        // the unquoted ones in the text colour.
        function test_quotedListMarkers() {
            const pixels = 24
            const view = createTemporaryObject(bodyComponent, root, {
                body: [
                    { insert: "plain" }, { insert: "\n", attributes: { list: "bullet" } },
                    { insert: "between\n" },
                    { insert: "quoted" }, { insert: "\n", attributes: { list: "bullet", "mail-quote": true } }
                ],
                format: { font: "Roboto", pixels: pixels, bullet: "disc", numbering: "number-dot" }
            })
            verify(view)
            const state = view.editorState
            state.textColor = "#ff0000"
            state.secondaryColor = "#0000ff"
            const overlay = findChild(view, "mailListMarkers")
            waitForRendering(view)
            const markers = overlay.markers()
            compare(markers.length, 2)
            compare(markers[0].text, "\u2022")
            compare(markers[1].text, "\u2022")
            verify(!markers[0].quoted)
            verify(markers[1].quoted)
            fuzzyCompare(markers[1].x - markers[0].x, pixels, 0.01)

            // The strongest pixel of each marker's room tells its colour.
            const strongest = (image, marker) => {
                let best = { red: 0, blue: 0, strength: -1 }
                for (let x = Math.floor(marker.x); x < marker.x + 2 * pixels; ++x) {
                    for (let y = Math.floor(marker.y); y < marker.y + 1.5 * pixels; ++y) {
                        const pixel = image.pixel(x, y)
                        const strength = Math.abs(pixel.r - pixel.b)
                        if (strength > best.strength)
                            best = { red: pixel.r, blue: pixel.b, strength: strength }
                    }
                }
                return best
            }
            tryVerify(() => {
                const image = grabImage(overlay)
                const plain = strongest(image, markers[0])
                const quoted = strongest(image, markers[1])
                return plain.red > 0.5 && plain.blue < 0.2 && quoted.blue > 0.5 && quoted.red < 0.2
            }, 5000, "the plain marker is red, the quoted one blue")
        }

        // Painters that found no quoted or list line draw once a line
        // becomes one: its quote bar (green here) at the edge and its
        // marker (the secondary colour, blue) in the room before the text.
        function test_marksAddedLater() {
            const view = createTemporaryObject(bodyComponent, root, {
                body: [{ insert: "plain line\nsecond line\n" }],
                format: { font: "Roboto", pixels: 24, bullet: "disc", numbering: "number-dot" }
            })
            verify(view)
            const state = view.editorState
            state.textColor = "#ff0000"
            state.secondaryColor = "#0000ff"
            const bars = findChild(view, "mailQuoteBars")
            bars.colour = "#00ff00"
            const count = (fromX, toX, test) => {
                const image = grabImage(view)
                let found = 0
                for (let x = fromX; x < toX; ++x) {
                    for (let y = 0; y < 30; ++y) {
                        if (test(image.pixel(x, y)))
                            ++found
                    }
                }
                return found
            }
            const green = (p) => p.g > 0.6 && p.r < 0.3 && p.b < 0.3
            const blue = (p) => p.b > 0.5 && p.r < 0.3 && p.g < 0.3
            waitForRendering(view)
            compare(count(0, 8, green), 0)
            state.applyRemote([{ retain: 10 }, { retain: 1, attributes: { list: "bullet", "mail-quote": true } }])
            tryVerify(() => count(0, 8, green) > 10, 5000, "the quote bar is drawn")
            tryVerify(() => count(26, 70, blue) > 3, 5000, "the marker is drawn")
        }

        function test_toolbarOrder() {
            const holder = createTemporaryObject(editorComponent, root)
            const names = []
            const row = holder.toolbar.row
            for (let i = 0; i < row.children.length; ++i) {
                if (row.children[i].objectName !== "")
                    names.push(row.children[i].objectName)
            }
            compare(names, ["emojiButton", "marksButton", "undoButton", "redoButton", "fontButton", "sizeButton",
                            "boldButton", "italicButton", "underlineButton", "clearButton", "alignLeftButton",
                            "alignCenterButton", "alignRightButton", "alignJustifyButton", "headingButton",
                            "orderedButton", "bulletButton", "quoteButton", "linkButton"])
            for (let k = 0; k < row.children.length; ++k) {
                const child = row.children[k]
                if (child.objectName !== "")
                    verify(child.Accessible.name !== "", child.objectName)
            }
            // The standard tools are named from the catalogue.
            const names2 = { undoButton: Tr.mailUndo, redoButton: Tr.mailRedo, boldButton: Tr.mailBold,
                             italicButton: Tr.mailItalic, underlineButton: Tr.mailUnderline,
                             clearButton: Tr.mailClearFormatting, alignLeftButton: Tr.mailAlignLeft,
                             alignCenterButton: Tr.mailAlignCenter, alignRightButton: Tr.mailAlignRight,
                             alignJustifyButton: Tr.mailAlignJustify, headingButton: Tr.mailHeadingStyle,
                             orderedButton: Tr.mailNumberedList, bulletButton: Tr.mailBulletList,
                             quoteButton: Tr.mailQuote, linkButton: Tr.mailLink }
            for (const name in names2)
                compare(findChild(row, name).Accessible.name, names2[name], name)
            const heading = holder.toolbar.headingMenu
            compare(heading.count, 7)
            compare(heading.itemAt(0).text, Tr.mailNormalText)
            compare(heading.itemAt(2).text, Tr.mailHeadingLevel(2))
            verify(heading.itemAt(2).text.indexOf("2") >= 0)
        }

        // The panel is the shared emoji panel, 152 high, then a 1-pixel
        // divider; a tap on a cell replaces the selection by the emoji and
        // leaves the caret after its two UTF-16 units.
        function test_emojiPanel() {
            const holder = createTemporaryObject(emojiComponent, root)
            const panel = holder.panel
            const edit = holder.editor.textEdit
            holder.editor.editorState.load([{ insert: "abc\n" }])
            compare(panel.keyboard.height, 152)
            compare(panel.height, 153)
            const divider = findChild(panel, "mailEmojiDivider")
            compare(divider.height, 1)
            compare(divider.y, 152)
            edit.forceActiveFocus()
            edit.select(0, 2)
            const grid = findChild(panel.keyboard, "emojiGrid")
            mouseClick(grid, 20, 20)
            compare(edit.text, "\u{1F600}c")
            compare(JSON.stringify(holder.editor.editorState.body), '[{"insert":"\u{1F600}c\\n"}]')
            compare(edit.cursorPosition, 2)
            compare(edit.selectionStart, edit.selectionEnd)
            mouseClick(grid, 20 + 48, 20)
            compare(edit.text, "\u{1F600}\u{1F603}c")
            compare(edit.cursorPosition, 4)
        }

        // A right click on a misspelled word offers its corrections first;
        // choosing one replaces the word and leaves the caret after it. On a
        // correct word the menu has the usual entries only.
        function test_spellingMenu() {
            mailHost.setEnglishWords(["cat", "the", "tea", "sat"])
            const holder = createTemporaryObject(assistComponent, root)
            const edit = holder.editor.textEdit
            holder.editor.editorState.load([{ insert: "cat teh\n" }])
            const menu = findChild(holder.editor, "mailEditorMenu")
            let rect = edit.positionToRectangle(5)
            mouseClick(edit, rect.x + 2, rect.y + rect.height / 2, Qt.RightButton)
            tryCompare(menu, "opened", true)
            const first = menu.itemAt(0)
            compare(first.objectName, "mailSpellSuggestion")
            compare(first.text, "the")
            verify(findChild(menu.contentItem, "mailAddToDictionary").visible)
            verify(findChild(menu.contentItem, "mailMenuPaste").visible)
            mouseClick(first)
            tryCompare(menu, "visible", false)
            compare(edit.text, "cat the")
            compare(edit.cursorPosition, 7)

            rect = edit.positionToRectangle(1)
            mouseClick(edit, rect.x + 2, rect.y + rect.height / 2, Qt.RightButton)
            tryCompare(menu, "opened", true)
            for (let i = 0; i < menu.count; ++i)
                verify(menu.itemAt(i).objectName !== "mailSpellSuggestion")
            verify(!findChild(menu.contentItem, "mailAddToDictionary").visible)
            verify(findChild(menu.contentItem, "mailMenuSelectAll").visible)
            menu.close()
            tryCompare(menu, "visible", false)
            mailHost.setEnglishWords([])
        }

        function test_typingAndFormatting() {
            const holder = createTemporaryObject(editorComponent, root)
            const edit = holder.editor.textEdit
            const state = holder.editor.editorState
            const spy = createTemporaryObject(signalSpyComponent, root, { target: state, signalName: "edited" })
            edit.forceActiveFocus()
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            compare(spy.count, 2)
            compare(state.length, 3)
            edit.select(0, 2)
            findChild(holder.toolbar, "boldButton").clicked()
            compare(JSON.stringify(state.body), '[{"attributes":{"bold":true},"insert":"hi"},{"insert":"\\n"}]')
            edit.cursorPosition = 2
            findChild(holder.toolbar, "undoButton").clicked()
            compare(JSON.stringify(state.body), '[{"insert":"hi\\n"}]')
        }

        // Two list items, then Enter on the empty third ends the list: the
        // list keeps two items and the next line is a plain paragraph.
        // Backspace at the start of an item makes that line plain too.
        function test_enterOnAnEmptyItemEndsTheList() {
            const holder = createTemporaryObject(editorComponent, root)
            const edit = holder.editor.textEdit
            const state = holder.editor.editorState
            edit.forceActiveFocus()
            findChild(holder.toolbar, "bulletButton").clicked()
            for (const key of "ab")
                keyClick(key)
            keyClick(Qt.Key_Return)
            keyClick("c")
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            keyClick("d")
            compare(JSON.stringify(state.body),
                    '[{"insert":"ab"},{"attributes":{"list":"bullet"},"insert":"\\n"},'
                    + '{"insert":"c"},{"attributes":{"list":"bullet"},"insert":"\\n"},{"insert":"d\\n"}]')
            edit.cursorPosition = 3
            keyClick(Qt.Key_Backspace)
            compare(JSON.stringify(state.body),
                    '[{"insert":"ab"},{"attributes":{"list":"bullet"},"insert":"\\n"},{"insert":"c\\nd\\n"}]')
            compare(edit.cursorPosition, 3)
            // A second Backspace joins the plain line to the item above.
            keyClick(Qt.Key_Backspace)
            compare(edit.text, "abc\nd")
        }

        // A dragged image held near the bottom edge scrolls the view down
        // until it is let go.
        function test_edgeScroll() {
            const flick = createTemporaryObject(scrollComponent, root)
            const lines = []
            for (let i = 0; i < 60; ++i)
                lines.push({ insert: "line " + i + "\n" })
            flick.editor.editorState.load(lines)
            tryVerify(() => flick.contentHeight > 600)
            flick.editor.dragViewY = 190
            tryVerify(() => flick.contentY > 100)
            flick.editor.dragViewY = -1
            const stopped = flick.contentY
            wait(100)
            compare(flick.contentY, stopped)
            flick.editor.dragViewY = 10
            tryVerify(() => flick.contentY < stopped)
            flick.editor.dragViewY = -1
        }

        // Formatting marks follow the process-wide switch in every editor.
        function test_marks() {
            const holder = createTemporaryObject(editorComponent, root)
            const state = holder.editor.editorState
            state.load([{ insert: "a b\n" }])
            const marks = holder.editor.marks
            state.formattingMarks = false
            waitForRendering(holder)
            compare(marks.paintedMarks(), 0)
            findChild(holder.toolbar, "marksButton").clicked()
            verify(state.formattingMarks)
            tryVerify(() => marks.paintedMarks() === 2)
            state.formattingMarks = false
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
