import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The dialog shown while chat files are copied into a new mail, shown on
// the engine's router as the mail flow shows it.
Item {
    id: root
    width: 800
    height: 600

    // A back key of the window, as the root view has one.
    property int backSteps: 0
    Shortcut {
        sequence: "Esc"
        onActivated: root.backSteps += 1
    }

    TestCase {
        name: "MailChatFilesViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        // Three files: 1 of 3 over an empty bar, then each file in turn;
        // neither Escape, a press outside nor a back step closes it (the
        // window's back key is held while it is open), and the flow's close
        // takes it off the root page stack.
        function test_attachingDialog() {
            const state = mailHost.attachingState(3)
            verify(mailHost.showAttaching(state, root))
            const dialog = mailHost.childNamed(root, "mailAttachingDialog")
            verify(dialog)
            tryVerify(() => dialog.opened)
            const text = findChild(dialog.contentItem, "mailAttachingText")
            const bar = findChild(dialog.contentItem, "mailAttachingBar")
            const spinner = findChild(dialog.contentItem, "mailAttachingSpinner")
            compare(text.text, "Attaching files (1 of 3)…")
            compare(bar.value, 0)
            compare(spinner.width, 20)
            compare(spinner.height, 20)
            compare(spinner.stroke, 2)

            keyClick(Qt.Key_Escape)
            mouseClick(root, 5, 5)
            verify(!EngineContext.router.rootNavigator.maybePop())
            wait(50)
            verify(dialog.visible)
            compare(root.backSteps, 0)

            mailHost.setAttachingProgress(state, 1)
            compare(text.text, "Attaching files (2 of 3)…")
            fuzzyCompare(bar.value, 1 / 3, 0.001)
            mailHost.setAttachingProgress(state, 2)
            compare(text.text, "Attaching files (3 of 3)…")

            mailHost.closeAttaching(state)
            tryVerify(() => mailHost.childNamed(root, "mailAttachingDialog") === null)
            keyClick(Qt.Key_Escape)
            compare(root.backSteps, 1)
        }

        // The flow lets its state go right after closing the dialog: the
        // view goes with it and reads nothing of a state that is gone.
        function test_attachingDialogOutlivesNoState() {
            const state = mailHost.attachingState(2)
            verify(mailHost.showAttaching(state, root))
            const dialog = mailHost.childNamed(root, "mailAttachingDialog")
            tryVerify(() => dialog.opened)
            mailHost.setAttachingProgress(state, 1)
            mailHost.finishAttaching(state)
            tryVerify(() => mailHost.childNamed(root, "mailAttachingDialog") === null)
            // A frame for anything left over to complain.
            waitForRendering(root)
        }
    }
}
