import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1000
    height: 760

    Component {
        id: composerComponent
        MailComposer {
            width: 900
            height: 700
        }
    }

    // An inline composer in the host's scrolling column.
    Component {
        id: inlineHostComponent
        Flickable {
            id: host
            property MailComposeLink link: null
            readonly property alias composer: inlineComposer
            width: 900
            height: 300
            contentHeight: inlineComposer.height
            clip: true
            MailComposer {
                id: inlineComposer
                width: host.width
                height: implicitHeight
                session: host.link
                layout: MailComposerState.Inline
                scrollView: host
            }
        }
    }

    // An inline composer whose host places its halves apart: the title row
    // and fields pinned above a scrolling column that starts with the
    // attachments, the editor and the error line.
    Component {
        id: splitHostComponent
        Item {
            id: splitHost
            property MailComposeLink link: null
            readonly property alias composer: splitComposer
            readonly property alias pinned: pinnedSlot
            readonly property alias column: scroller
            readonly property alias bottomSlot: bottomSlot
            width: 900
            height: 600
            Item {
                id: pinnedSlot
                width: splitHost.width
                height: pinnedSlot.childrenRect.height
            }
            Flickable {
                id: scroller
                y: pinnedSlot.height
                width: splitHost.width
                height: splitHost.height - pinnedSlot.height
                contentHeight: bottomSlot.height + 800
                clip: true
                Item {
                    id: bottomSlot
                    width: scroller.width
                    height: bottomSlot.childrenRect.height
                }
            }
            MailComposer {
                id: splitComposer
                session: splitHost.link
                layout: MailComposerState.Inline
                scrollView: scroller
                topHost: pinnedSlot
                bottomHost: bottomSlot
            }
        }
    }

    // A toolbar inside something that scrolls with the wheel too.
    Component {
        id: wheelComponent
        MouseArea {
            id: outer
            property int outerWheels: 0
            readonly property alias toolbar: strip
            width: 900
            height: 100
            acceptedButtons: Qt.NoButton
            onWheel: outer.outerWheels += 1
            MailEditorState { id: wheelState }
            TextEdit { id: wheelEdit; visible: false }
            MailEditorToolbar {
                id: strip
                width: outer.width
                editorState: wheelState
                textEdit: wheelEdit
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "MailComposerViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function open(draft, layout) {
            const link = mailHost.makeLink(draft)
            const composer = createTemporaryObject(composerComponent, root,
                                                   { session: link, layout: layout === undefined
                                                                            ? MailComposerState.Pane : layout })
            verify(composer)
            waitForRendering(composer)
            return composer
        }

        function record(composer) {
            return mailHost.linkRecord(composer.session)
        }

        // A reply with To filled starts in the editor; a new mail in To.
        function test_focusAtStart_data() {
            return [
                { tag: "reply with To", draft: { to: ["bob@x.org"], reply: true, text: "Hi" }, editor: true,
                  title: "Reply" },
                { tag: "new mail", draft: {}, editor: false, title: "New mail" },
            ]
        }

        function test_focusAtStart(data) {
            const composer = open(data.draft)
            tryVerify(() => composer.editorView.textEdit.activeFocus === data.editor)
            tryVerify(() => composer.toField.input.activeFocus === !data.editor)
            compare(findChild(composer, "mailComposerTitle").text, data.title)
        }

        // A draft with Bcc addresses shows the Bcc row without showBcc;
        // revealing Cc shows and focuses its row and leaves showCc.
        function test_rowsShownAndRevealed() {
            const composer = open({ to: ["bob@x.org"], bcc: ["hidden@x.org"], showBcc: false, text: "Hi" })
            verify(findChild(composer, "mailBccRow").visible)
            verify(!findChild(composer, "mailCcRow").visible)
            const revealCc = findChild(composer, "mailRevealCc")
            verify(revealCc.visible)
            verify(!findChild(composer, "mailRevealBcc").visible)
            mouseClick(revealCc)
            verify(findChild(composer, "mailCcRow").visible)
            verify(!revealCc.visible)
            tryVerify(() => composer.ccField.input.activeFocus)
            compare(record(composer).showCc, false)
            compare(record(composer).cc, [])
        }

        // While a send runs: send, attach, discard and the chips' delete
        // marks are off and a spinner turns; close stays on.
        function test_sendingHoldsTheActions() {
            const composer = open({ to: ["bob@x.org"], text: "Hi", attachments: ["plan.pdf", "photo.png"] })
            mailHost.holdSends(composer.session)
            const send = findChild(composer, "mailSendButton")
            const discard = findChild(composer, "mailDiscardButton")
            const close = findChild(composer, "mailCloseButton")
            const spinner = findChild(composer, "mailComposerSpinner")
            const removeMark = findChild(composer, "mailAttachmentRemove")
            verify(send.enabled && discard.enabled && removeMark.enabled)
            verify(!spinner.visible)
            mouseClick(send)
            compare(record(composer).sends, 1)
            verify(composer.composerState.busy)
            verify(!send.enabled)
            verify(!discard.enabled)
            verify(!removeMark.enabled)
            verify(!findChild(composer.toolbar, "mailAttachButton").enabled)
            verify(findChild(composer.toolbar, "mailInsertImageButton").enabled)
            verify(spinner.visible)
            verify(close.enabled)
            mouseClick(send)
            compare(record(composer).sends, 1)
            mailHost.finishSend(composer.session, false)
            tryVerify(() => send.enabled)
            verify(!spinner.visible)
            mouseClick(close)
            compare(record(composer).closes, 1)
        }

        // Pressing a chip opens its attachment; its delete mark only removes.
        function test_chipsOpenTheirAttachment() {
            const composer = open({ to: ["bob@x.org"], text: "Hi", attachments: ["plan.pdf", "photo.png"] })
            const chips = findChild(composer, "mailAttachmentChips")
            tryVerify(() => chips.visible)
            let second = null
            const flow = chips.contentItem.children[0]
            for (let i = 0; i < flow.children.length; ++i) {
                if (flow.children[i].objectName === "mailAttachmentChip" && flow.children[i].name === "photo.png")
                    second = flow.children[i]
            }
            verify(second)
            compare(second.Accessible.name, "photo.png")
            mouseClick(second, 8, second.height / 2)
            compare(record(composer).opened, ["photo.png"])
            mouseClick(findChild(second, "mailAttachmentRemove"))
            compare(record(composer).removed, 1)
            compare(record(composer).opened, ["photo.png"])
        }

        // The bodies the workspace writes: a reply quoting a mail that ends
        // in a bulleted list, a forward of it, and a reply under the
        // signature; each starts with the new mail's own lines, then the
        // divider.
        readonly property var quotedList: [
            { insert: "\n\n" }, { insert: { divider: "hr" } }, { insert: "\n" },
            { insert: "On 1 May 2026, Bob wrote:\n" },
            { insert: "Shopping" }, { insert: "\n", attributes: { blockquote: true } },
            { insert: "Apples" }, { insert: "\n", attributes: { list: "bullet", "mail-quote": true } },
            { insert: "Pears" }, { insert: "\n", attributes: { list: "bullet", "mail-quote": true } },
        ]
        readonly property var forwardedList: [
            { insert: "\n\n" }, { insert: { divider: "hr" } }, { insert: "\n" },
            { insert: "Forwarded message from Bob:\n" },
            { insert: "Apples" }, { insert: "\n", attributes: { list: "bullet" } },
        ]
        readonly property var underSignature: [
            { insert: "\n\nAnn Anders\n\n" }, { insert: { divider: "hr" } }, { insert: "\n" },
            { insert: "On 1 May 2026, Bob wrote:\n" },
            { insert: "Best, Bob" }, { insert: "\n", attributes: { blockquote: true } },
        ]

        // The lines of a body: {text, attributes of its line end}.
        function lines(body) {
            const result = []
            let text = ""
            for (const op of body) {
                if (typeof op.insert !== "string") {
                    text += "\ufffc"
                    continue
                }
                const parts = op.insert.split("\n")
                for (let i = 0; i < parts.length; ++i) {
                    text += parts[i]
                    if (i + 1 < parts.length) {
                        result.push({ text: text, attributes: op.attributes || {} })
                        text = ""
                    }
                }
            }
            return result
        }

        // A reply, a forward or a reply popped out starts with the caret at
        // the head of its own lines: what the user types first is a plain
        // line above the divider, and the quote below is left as it was.
        function test_replyTypesAboveTheQuote_data() {
            const table = []
            const layouts = [["pane", MailComposerState.Pane], ["window", MailComposerState.Window],
                             ["inline", MailComposerState.Inline]]
            const bodies = [["reply to a list", quotedList, true, false],
                            ["forward", forwardedList, false, true],
                            ["reply under the signature", underSignature, true, false]]
            for (const [layoutTag, layout] of layouts) {
                for (const [bodyTag, body, reply, forward] of bodies)
                    table.push({ tag: bodyTag + ", " + layoutTag, layout: layout, body: body, reply: reply,
                                 forward: forward })
            }
            return table
        }

        function test_replyTypesAboveTheQuote(data) {
            const link = mailHost.makeLink({ to: ["bob@x.org"], reply: data.reply, forward: data.forward,
                                             body: data.body })
            let composer
            if (data.layout === MailComposerState.Inline) {
                const host = createTemporaryObject(inlineHostComponent, root, { link: link })
                waitForRendering(host)
                composer = host.composer
            } else {
                composer = createTemporaryObject(composerComponent, root, { session: link, layout: data.layout })
                waitForRendering(composer)
            }
            const edit = composer.editorView.textEdit
            tryVerify(() => edit.activeFocus)
            compare(edit.cursorPosition, 0)
            for (const key of "thanks")
                keyClick(key)
            tryVerify(() => lines(JSON.parse(record(composer).body))[0].text.toLowerCase() === "thanks", 5000,
                      record(composer).body)
            const typed = lines(JSON.parse(record(composer).body))
            compare(JSON.stringify(typed[0].attributes), "{}")
            compare(JSON.stringify(typed.slice(1)), JSON.stringify(lines(data.body).slice(1)))
        }

        // A toolbar button does not take the typing away from the editor.
        function test_typingGoesOnAfterBold() {
            const composer = open({ to: ["bob@x.org"], text: "" })
            tryVerify(() => composer.editorView.textEdit.activeFocus)
            keyClick(Qt.Key_A)
            mouseClick(findChild(composer.toolbar, "boldButton"))
            keyClick(Qt.Key_B)
            tryVerify(() => composer.editorView.textEdit.activeFocus)
            compare(composer.composerState.editor.length, 3)
            // (The text assist may capitalise the first letter.)
            tryVerify(() => record(composer).body.toLowerCase() === '[{"insert":"ab\\n"}]', 5000,
                      record(composer).body)
        }

        // No pop-out button in a pop-out window, nor for a link that is not
        // a compose session.
        function test_noPopOutButton_data() {
            return [
                { tag: "window", layout: MailComposerState.Window },
                { tag: "remote link in the pane", layout: MailComposerState.Pane },
                { tag: "remote link inline", layout: MailComposerState.Inline },
            ]
        }

        function test_noPopOutButton(data) {
            const composer = open({ to: ["bob@x.org"] }, data.layout)
            verify(!findChild(composer, "mailPopOutButton").visible)
            verify(findChild(composer, "mailCloseButton").visible)
        }

        // The discard question dismissed or cancelled leaves the draft;
        // only its confirm discards.
        function test_discardAsksFirst() {
            const composer = open({ to: ["bob@x.org"], topic: "Plans", text: "Keep me" })
            const body = record(composer).body
            mouseClick(findChild(composer, "mailDiscardButton"))
            const dialog = composer.discardDialog
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(record(composer).discards, 0)
            compare(record(composer).body, body)
            compare(record(composer).topic, "Plans")

            // Keep editing leaves it too.
            mouseClick(findChild(composer, "mailDiscardButton"))
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog.contentItem.parent, "confirmationCancel"))
            tryVerify(() => !dialog.visible)
            compare(record(composer).discards, 0)

            mouseClick(findChild(composer, "mailDiscardButton"))
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog.contentItem.parent, "confirmationConfirm"))
            tryVerify(() => record(composer).discards === 1)
        }

        // A screen reader finds every control of the composer named, and
        // every tap lands on a control.
        function test_controlsNamed() {
            const composer = open({ to: ["bob@x.org"], cc: ["carol@x.org"], text: "Hi",
                                    attachments: ["plan.pdf"] })
            const found = mailHost.accessibleControls(composer)
            verify(found.controls >= 15, found.controls + " controls")
            verify(found.unnamed.length === 0, "controls without a name:\n" + found.unnamed.join("\n"))
            verify(found.bareTapAreas.length === 0, "taps outside any control:\n" + found.bareTapAreas.join("\n"))
        }

        // Tab goes once round every control in the order they read (title
        // row, address rows, subject, send, toolbar, editor), the toolbar's
        // buttons scrolling into view as they come; Shift+Tab goes back the
        // same way; Tab in the editor types nothing.
        function test_tabOrder() {
            const composer = open({ to: ["bob@x.org"], text: "Hi" })
            tryVerify(() => composer.editorView.textEdit.activeFocus)
            const scroller = findChild(composer.toolbar, "mailToolbarScroller")
            const name = () => {
                const item = root.Window.activeFocusItem
                return item.objectName !== "" ? item.objectName : item.Accessible.name
            }
            const expected = ["mailDiscardButton", "mailCloseButton", "mailRecipientRemove", "mailRecipientInput",
                              "mailRevealCc",
                              "mailRevealBcc", "mailPickTo", "mailSubjectField", "mailSendButton",
                              "mailAttachButton", "mailInsertImageButton", "emojiButton", "marksButton",
                              "fontButton", "sizeButton", "boldButton", "italicButton", "underlineButton",
                              "clearButton", "alignLeftButton", "alignCenterButton", "alignRightButton",
                              "alignJustifyButton", "headingButton", "orderedButton", "bulletButton",
                              "quoteButton", "linkButton", "mailEditorText"]
            const forward = []
            for (let i = 0; i < expected.length; ++i) {
                keyClick(Qt.Key_Tab)
                forward.push(name())
                const item = root.Window.activeFocusItem
                if (item.parent === composer.toolbar.row) {
                    const left = item.mapToItem(scroller, 0, 0).x
                    verify(left >= 0 && left + item.width <= scroller.width + 0.5,
                           item.objectName + " out of view at " + left)
                }
            }
            compare(forward, expected)
            compare(composer.editorView.textEdit.text.indexOf("\t"), -1)
            const backward = []
            for (let i = 0; i < expected.length; ++i) {
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
                backward.push(name())
            }
            compare(backward, expected.slice(0, -1).reverse().concat(["mailEditorText"]))
        }

        // A chip's delete button is a stop of Tab between the controls
        // before its field and the field's input, ringed while focused;
        // Space deletes the chip and leaves the focus in the input. Into and
        // out of the Cc row the keys go through its chips too.
        function test_chipsDeletedByKeyboard() {
            const composer = open({ to: ["bob@x.org", "carol@x.org"], cc: ["dan@x.org"], showCc: true, text: "Hi" })
            tryVerify(() => composer.editorView.textEdit.activeFocus)
            const focused = () => root.Window.activeFocusItem
            const close = findChild(composer, "mailCloseButton")
            close.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            const bobRemove = focused()
            compare(bobRemove.objectName, "mailRecipientRemove")
            compare(bobRemove.parent.parent.address, "bob@x.org")
            const ring = findChild(bobRemove, "focusRing")
            verify(ring && ring.visible)
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "mailRecipientRemove")
            verify(focused() !== bobRemove)
            keyClick(Qt.Key_Space)
            tryVerify(() => record(composer).to.length === 1)
            compare(record(composer).to[0], "bob@x.org")
            compare(focused(), composer.toField.input)
            // The chips were made anew with the list.
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focused().objectName, "mailRecipientRemove")
            compare(focused().parent.parent.address, "bob@x.org")
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focused(), close)

            // Cc: "Add to TO" goes on to the Cc chip, and back.
            const pickTo = findChild(composer, "mailPickTo")
            pickTo.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "mailRecipientRemove")
            verify(composer.ccField.fieldState.chips.indexOf("dan@x.org") >= 0)
            compare(focused(), composer.ccField.firstStop)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focused(), pickTo)
        }

        // Typing in the subject reaches the link; the error line shows the
        // link's error.
        function test_editsReachTheLink() {
            const composer = open({ to: ["bob@x.org"], text: "Hi" })
            composer.subjectField.forceActiveFocus()
            keyClick(Qt.Key_X)
            compare(record(composer).topic, "x")
            const errorLine = findChild(composer, "mailComposerError")
            verify(!errorLine.visible)
            const chips = findChild(composer, "mailAttachmentChips")
            verify(!chips.visible)

            // The link's error shows in the error line, and goes with it.
            mailHost.setLinkError(composer.session, 3)
            verify(errorLine.visible)
            compare(errorLine.text, "Enter at least one email address in To, CC or BCC.")
            mailHost.setLinkError(composer.session, 6)
            compare(errorLine.text, "The message could not be sent. Please try again.")
            mailHost.setLinkError(composer.session, -1)
            verify(!errorLine.visible)
        }

        // Another window's edits: the text inserted before the caret moves
        // it in the editor on screen; new fields fill the subject and a Cc
        // row that shows, and none of it takes the focus from the editor.
        function test_remoteEditsKeepTheCaretAndFocus() {
            const composer = open({ to: ["bob@x.org"], topic: "Plans", text: "0123456789abcdefghij" })
            const edit = composer.editorView.textEdit
            tryVerify(() => edit.activeFocus)
            edit.cursorPosition = 10
            mailHost.playBody(composer.session, '[{"retain":3},{"insert":"XXXXX"}]')
            compare(edit.text.slice(0, 12), "012XXXXX3456")
            compare(edit.cursorPosition, 15)
            mailHost.playBody(composer.session, '[{"retain":18},{"insert":"YY"}]')
            compare(edit.cursorPosition, 15)

            verify(!findChild(composer, "mailCcRow").visible)
            mailHost.playFields(composer.session, { topic: "Plans for Friday", to: ["bob@x.org"],
                                                    cc: ["carol@x.org"], bcc: [] })
            compare(composer.subjectField.text, "Plans for Friday")
            verify(findChild(composer, "mailCcRow").visible)
            compare(composer.ccField.fieldState.chips, ["carol@x.org"])
            verify(edit.activeFocus)
            compare(edit.cursorPosition, 15)
            // Nothing went back to the link.
            compare(record(composer).body,
                    '[{"insert":"012XXXXX3456789abcYYdefghij\\n"}]')
        }

        // Inline, the editor grows with its text and the host's column
        // scrolls to keep the caret in sight.
        function test_inlineGrowsAndFollowsTheCaret() {
            const host = createTemporaryObject(inlineHostComponent, root,
                                               { link: mailHost.makeLink({ to: ["bob@x.org"], reply: true,
                                                                           text: "Hi" }) })
            const composer = host.composer
            waitForRendering(host)
            const edit = composer.editorView.textEdit
            tryVerify(() => edit.activeFocus)
            const startHeight = composer.height
            verify(findChild(composer, "mailEditorScroll").height >= 220)
            compare(host.contentY, 0)
            edit.cursorPosition = edit.length - 1
            for (let i = 0; i < 20; ++i)
                keyClick(Qt.Key_Return)
            tryVerify(() => composer.height > startHeight)
            const caretInView = () => {
                const caret = edit.mapToItem(host, 0, edit.cursorRectangle.y).y
                return caret >= 0 && caret + edit.cursorRectangle.height <= host.height
            }
            tryVerify(caretInView, 5000, "caret at " + edit.mapToItem(host, 0, edit.cursorRectangle.y).y
                      + ", contentY " + host.contentY + " of " + host.contentHeight)
            verify(host.contentY > 0)
        }

        function inside(item, host) {
            for (let at = item; at; at = at.parent) {
                if (at === host)
                    return true
            }
            return false
        }

        // Placed apart, the top half (title, fields, subject, toolbar) stays
        // where it is while the column scrolls the editor; each half is a
        // frame open towards the other and a drop target of its own.
        function test_splitHalves() {
            const host = createTemporaryObject(splitHostComponent, root,
                                               { link: mailHost.makeLink({ to: ["bob@x.org"], reply: true,
                                                                           text: "Hi" }) })
            const composer = host.composer
            waitForRendering(host)
            verify(composer.split)
            compare(composer.implicitHeight, 0)
            for (const name of ["mailComposerTitleRow", "mailToRow", "mailSubjectField", "mailSendButton"])
                verify(inside(findChild(composer, name), host.pinned), name)
            for (const name of ["mailEditorScroll", "mailComposerError"])
                verify(inside(findChild(composer, name), host.bottomSlot), name)
            compare(findChild(composer, "mailComposerTitle").text, "Reply")
            verify(host.pinned.height > 100)
            compare(host.pinned.height, composer.topHalf.height)
            verify(host.bottomSlot.height >= 220)

            const edit = composer.editorView.textEdit
            tryVerify(() => edit.activeFocus)
            const title = findChild(composer, "mailComposerTitleRow")
            const titleAt = title.mapToItem(host, 0, 0).y
            const editAt = edit.mapToItem(host, 0, 0).y
            host.column.contentY = 100
            compare(title.mapToItem(host, 0, 0).y, titleAt)
            compare(edit.mapToItem(host, 0, 0).y, editAt - 100)

            // Open towards each other: the top frame runs past the top
            // half's foot, the bottom frame starts above the bottom half.
            const topFrame = findChild(composer.topHalf, "mailComposerFrame")
            const bottomFrame = findChild(composer.bottomHalf, "mailComposerFrame")
            compare(topFrame.y, 0)
            verify(topFrame.height > composer.topHalf.height)
            verify(bottomFrame.y < 0)
            compare(topFrame.radius, 8)

            // Each half takes dragged files itself; while files are over
            // the composer both show the drop hint.
            for (const half of [composer.topHalf, composer.bottomHalf])
                compare(half.keys, ["text/uri-list"])
            composer.composerState.dragOver = true
            tryVerify(() => findChild(composer.topHalf, "dropFilesText") !== null
                      && findChild(composer.bottomHalf, "dropFilesText") !== null)
            composer.composerState.dragOver = false
            tryVerify(() => findChild(composer.topHalf, "dropFilesText") === null)
        }

        // Unsplit, one frame holds both halves, one after the other.
        function test_inlineOneFrame() {
            const host = createTemporaryObject(inlineHostComponent, root,
                                               { link: mailHost.makeLink({ to: ["bob@x.org"], reply: true,
                                                                           text: "Hi" }) })
            const composer = host.composer
            waitForRendering(host)
            verify(!composer.split)
            compare(composer.topHalf.parent, composer)
            compare(composer.bottomHalf.parent, composer)
            compare(composer.bottomHalf.y, composer.topHalf.height)
            compare(composer.height, composer.topHalf.height + composer.bottomHalf.height)
        }

        // The attach and insert-image dialogs are made when first asked
        // for, dim the window behind them, and the dimming goes when they
        // close.
        function test_fileDialogsDimTheWindow_data() {
            return [{ tag: "attach", button: "mailAttachButton", picker: "mailAttachPicker" },
                    { tag: "image", button: "mailInsertImageButton", picker: "mailImagePicker" }]
        }
        function test_fileDialogsDimTheWindow(data) {
            const composer = open({ to: ["bob@x.org"], text: "Hi" })
            verify(!findChild(composer, data.picker))
            // A corner of the window that the centred dialog leaves free.
            const corner = () => grabImage(root).pixel(4, root.height - 4)
            const before = corner()
            mouseClick(findChild(composer, data.button))
            const picker = findChild(composer, data.picker)
            verify(picker)
            tryVerify(() => picker.visible)
            tryVerify(() => findChild(composer.Overlay.overlay, "fileDialogListView") !== null)
            tryVerify(() => corner().r < before.r * 0.8, 5000, "corner " + corner() + ", before " + before)
            picker.reject()
            tryVerify(() => !picker.visible)
            tryVerify(() => Math.abs(corner().r - before.r) < 0.02, 5000, "corner " + corner() + ", before " + before)
        }

        // An inserted picture's controls lie over the picture as it is
        // drawn: after text on its line or wrapped below it, and again
        // after the composer is narrowed and the text wraps anew.
        function test_imageControlsOverThePicture_data() {
            return [{ tag: "wide picture, wraps below the text", width: 900, w: 1920, h: 1080 },
                    { tag: "wide picture in a narrow composer", width: 500, w: 1920, h: 1080 },
                    { tag: "tall picture, on the text's line", width: 900, w: 800, h: 2000 }]
        }
        function test_imageControlsOverThePicture(data) {
            const composer = open({ to: ["bob@x.org"], text: "Hi there" })
            composer.width = data.width
            tryVerify(() => composer.editorView.textEdit.activeFocus)
            composer.editorView.textEdit.cursorPosition = 8
            composer.composerState.insertImageFiles([mailHost.pictureFile(data.w, data.h)])
            tryVerify(() => composer.composerState.editor.embeds.length === 1, 10000)
            const scroll = findChild(composer, "mailEditorScroll")
            // The picture's colour (a JPEG's, near enough).
            const picture = (pixel) => Math.abs(pixel.r * 255 - 40) < 30 && Math.abs(pixel.g * 255 - 120) < 30
                                       && Math.abs(pixel.b * 255 - 200) < 30
            const check = (when) => {
                const embed = findChild(composer, "mailImageEmbed")
                const remove = findChild(embed, "removeImageButton")
                verify(embed.width > 100 && embed.height > 100, when + ": embed " + embed.width + "×" + embed.height)
                // Scrolled so that the picture's top shows.
                scroll.contentY = Math.max(0, Math.min(embed.mapToItem(scroll.contentItem, 0, 0).y - 20,
                                                       scroll.contentHeight - scroll.height))
                waitForRendering(composer)
                const image = grabImage(root)
                const at = embed.mapToItem(root, 0, 0)
                for (const [x, y] of [[4, 4], [embed.width - 4, 4], [4, Math.min(embed.height, 60)]])
                    verify(picture(image.pixel(at.x + x, at.y + y)), when + ": no picture at " + x + ", " + y
                                                                     + " of the embed")
                const button = remove.mapToItem(embed, remove.width / 2, remove.height / 2)
                verify(button.x > 0 && button.x < embed.width && button.y > 0 && button.y < embed.height,
                       when + ": remove button at " + button + " of " + embed.width + "×" + embed.height)
                verify(picture(image.pixel(at.x + button.x - remove.width, at.y + button.y)),
                       when + ": no picture beside the remove button")
                // The button is black at 150/255 over the picture, not the
                // style's light grey.
                const face = image.pixel(at.x + button.x - remove.width / 2 + 3, at.y + button.y)
                verify(face.r < 0.15 && face.g < 0.3 && face.b < 0.45, when + ": remove button drawn " + face)
            }
            check("inserted")
            composer.width = data.width - 150
            tryVerify(() => findChild(composer, "mailEditorText").width === data.width - 150)
            check("narrowed")
        }

        // A wheel turn over a toolbar that fits goes on to what surrounds
        // it; over one that does not fit, it moves the buttons sideways.
        function test_toolbarWheel() {
            const holder = createTemporaryObject(wheelComponent, root)
            waitForRendering(holder)
            const scroller = findChild(holder.toolbar, "mailToolbarScroller")
            verify(scroller.contentWidth <= scroller.width)
            mouseWheel(holder.toolbar, 300, 30, 0, -120)
            compare(holder.outerWheels, 1)
            compare(scroller.contentX, 0)

            holder.width = 300
            waitForRendering(holder)
            verify(scroller.contentWidth > scroller.width)
            mouseWheel(holder.toolbar, 100, 30, 0, -120)
            compare(holder.outerWheels, 1)
            verify(scroller.contentX > 0)
        }
    }
}
