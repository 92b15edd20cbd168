import QtQuick
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../../support/qml/view_warnings.js" as ViewWarnings

// Ann writes a mail in the composer as a new user would, on her compose
// session over the local core: Ben's address in To, a subject, a bold
// word, a numbered line and a PNG pasted from the platform clipboard, then
// Send. Ben's store lists the mail and its body reads back with the bold
// run, the list and the picture; Ann's Drafts no longer hold it.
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

    TestCase {
        name: "MailComposerEndToEnd"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_writeAndSend() {
            tryVerify(() => composeHost.ready(), 30000, "Ann's mail store knows Ben")
            const composer = createTemporaryObject(composerComponent, root, { session: composeHost.newSession() })
            verify(composer)
            waitForRendering(composer)
            const edit = composer.editorView.textEdit
            const editor = composer.composerState.editor

            // A new mail starts in To.
            tryVerify(() => composer.toField.input.activeFocus)
            typeText("ben,")
            compare(composer.toField.fieldState.chips, ["ben"])
            mouseClick(composer.subjectField)
            typeText("Weekend")

            mouseClick(edit)
            typeText("Hello Ben")
            edit.select(6, 9)
            mouseClick(findChild(composer.toolbar, "boldButton"))
            edit.cursorPosition = edit.length
            keyClick(Qt.Key_Return)
            typeText("bread")
            // The list buttons lie at the toolbar's far end: the wheel
            // brings them into view.
            const ordered = findChild(composer.toolbar, "orderedButton")
            const strip = findChild(composer.toolbar, "mailToolbarScroller")
            mouseWheel(strip, strip.width / 2, strip.height / 2, 0, -2400)
            tryVerify(() => ordered.mapToItem(strip, ordered.width, 0).x <= strip.width)
            mouseClick(ordered)
            composeHost.copyPngFile()
            keySequence(StandardKey.Paste)
            tryVerify(() => JSON.stringify(editor.body).indexOf('"image":"data:image/') >= 0, 20000,
                      JSON.stringify(editor.body))
            compare(composer.composerState.errorKey, "")

            mouseClick(findChild(composer, "mailSendButton"))
            tryVerify(() => composeHost.benBody("Weekend") !== "", 60000, "Ben received the mail")
            const body = composeHost.benBody("Weekend")
            verify(body.indexOf('{"attributes":{"bold":true},"insert":"Ben"}') >= 0, body)
            verify(body.indexOf('"list":"ordered"') >= 0, body)
            verify(body.indexOf("read") >= 0, body)
            verify(body.indexOf('"image":"data:image/') >= 0, body)
            compare(composer.composerState.errorKey, "")

            tryVerify(() => composeHost.annDraftsLoaded(), 30000)
            tryVerify(() => !composeHost.annDraftsHold("Weekend"), 30000, "Ann's Drafts let the mail go")
        }
    }
}
