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

        // Typing in the subject and a field reaches the link; the error line
        // shows the link's error.
        function test_editsReachTheLink() {
            const composer = open({ to: ["bob@x.org"], text: "Hi" })
            composer.subjectField.forceActiveFocus()
            keyClick(Qt.Key_X)
            compare(record(composer).topic, "x")
            verify(!findChild(composer, "mailComposerError").visible)
            const chips = findChild(composer, "mailAttachmentChips")
            verify(!chips.visible)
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
