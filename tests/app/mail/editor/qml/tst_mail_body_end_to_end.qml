import QtQuick
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../../support/qml/view_warnings.js" as ViewWarnings

// A mail another sender's program wrote as raw HTML, received by Ann over
// the local core and shown in her body view: the bold run, the list
// markers and the inline picture show; the remote picture is blocked and
// never fetched; the javascript: link opens nothing.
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

    TestCase {
        name: "MailBodyEndToEnd"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function test_receivedHostileMail() {
            verify(mailHost.body.length > 0, "the mail arrived")
            const view = createTemporaryObject(bodyComponent, root, { body: mailHost.body, format: mailHost.format })
            verify(view)
            const state = view.editorState
            mailHost.catchLinks(state)
            waitForRendering(view)

            const text = view.bodyText.text
            verify(text.indexOf("Hello bold run") === 0, text)
            const bold = state.body.filter(op => op.insert === "bold run")
            compare(bold.length, 1)
            compare(bold[0].attributes.bold, true)

            const markers = findChild(view, "mailListMarkers").markers()
            compare(markers.length, 2)
            compare(markers[0].text, "1.")
            compare(markers[1].text, "2.")

            const embeds = state.embeds
            compare(embeds.length, 2)
            compare(embeds[0].kind, "image")
            compare(embeds[1].kind, "blocked")
            compare(state.remoteImageText, "Remote image blocked")
            wait(300)
            compare(mailHost.connections(), 0)

            const rect = view.bodyText.positionToRectangle(text.indexOf("click") + 1)
            mouseClick(view.bodyText, rect.x + 1, rect.y + rect.height / 2)
            wait(50)
            compare(mailHost.openedLinks(), [])
            compare(mailHost.connections(), 0)
        }
    }
}
