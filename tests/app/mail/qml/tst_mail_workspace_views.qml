import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The message list and the reading pane over a store on a mail core in
// memory, the mail row's pointer actions and the contact cards' header.
Item {
    id: root
    width: 1100
    height: 700

    Component {
        id: paneComponent
        Item {
            width: 1100
            height: 700
            readonly property alias listState: listState
            readonly property alias readerState: readerState
            readonly property alias list: list
            readonly property alias reader: reader
            MailMessageListState {
                id: listState
            }
            MailReaderState {
                id: readerState
                folder: listState.folder
                openKey: listState.openKey
                active: true
            }
            MailMessageList {
                id: list
                width: 350
                height: parent.height
                listState: listState
                ownAddress: "me@x.org"
            }
            MailReadingPane {
                id: reader
                x: 360
                width: parent.width - 360
                height: parent.height
                readerState: readerState
                ownAddress: "me@x.org"
            }
        }
    }

    Component {
        id: rowComponent
        MailRow {
            width: 300
            contentHeight: 20
            Rectangle {
                width: 100
                height: 20
            }
        }
    }

    Component {
        id: headerComponent
        MailContactHeader {
            width: 320
        }
    }

    TestCase {
        name: "MailWorkspaceViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function rowTexts(list, name) {
            const view = findChild(list, "mailListView")
            const texts = []
            for (let i = 0; i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                const item = view.itemAtIndex(i)
                texts.push(findChild(item, name).text)
            }
            return texts
        }

        function openPane() {
            const port = mailHost.listen()
            const pane = createTemporaryObject(paneComponent, root)
            mailHost.useSampleMail(pane.listState, pane.readerState, port)
            tryCompare(findChild(pane.list, "mailListView"), "count", 2)
            return pane
        }

        // Inbox rows: names, subject, unread styling; Sent rows show the
        // recipients and previews starting "You: ".
        function test_listRows() {
            const pane = openPane()
            tryVerify(() => rowTexts(pane.list, "mailRowNames").join("|") === "Carol, Bob|Bob")
            compare(findChild(pane.list, "mailListTitle").text, "Inbox")
            compare(findChild(pane.list, "mailListSearch").hint, "Search Inbox")
            pane.listState.folder = "sent"
            tryCompare(findChild(pane.list, "mailListView"), "count", 1)
            compare(rowTexts(pane.list, "mailRowNames"), ["Bob"])
            tryVerify(() => rowTexts(pane.list, "mailRowPreview")[0] === "You: Attached")
        }

        // A tap opens the conversation in the reader; a selected row
        // brings the selection bar with its count.
        function test_openAndSelect() {
            const pane = openPane()
            const view = findChild(pane.list, "mailListView")
            mouseClick(view.itemAtIndex(1))
            compare(pane.listState.openKey, mailHost.sampleKey(1))
            tryCompare(pane.readerState, "found", true)
            compare(findChild(pane.reader, "mailReaderSubject").text, "Lunch")
            pane.listState.select(mailHost.sampleKey(2))
            const bar = findChild(pane.list, "mailSelectionBar")
            tryCompare(bar, "visible", true)
            compare(findChild(bar, "mailSelectedCount").text, "1 selected")
            compare(findChild(bar, "mailSelectionDelete").Accessible.name, "Delete")
            verify(!findChild(pane.list, "mailFilterChips").visible)
        }

        // A received mail shows no Bcc; Reply all is hidden for a single
        // recipient; the body is drawn once read.
        function test_receivedMail() {
            const pane = openPane()
            pane.listState.open(mailHost.sampleKey(1))
            tryCompare(pane.readerState, "found", true)
            tryVerify(() => findChild(pane.reader, "mailBodyText") !== null)
            const fields = findChild(pane.reader, "mailHeaderFields")
            compare(findChild(fields, "mailField0").text, "me@x.org")
            verify(findChild(fields, "mailField1") === null)
            verify(!findChild(pane.reader, "mailReplyAll").visible)
            verify(findChild(pane.reader, "mailReply").visible)
            compare(findChild(pane.reader, "mailReply").Accessible.name, "Reply")
            compare(findChild(pane.reader, "mailBodyText").text.trim(), "See you at noon")
        }

        // Reply opens the reply inline above the mails (its divider placed
        // without a warning); replying or forwarding again shows the same
        // one.
        function test_inlineReply() {
            const pane = openPane()
            pane.listState.open(mailHost.sampleKey(1))
            tryCompare(pane.readerState, "found", true)
            findChild(pane.reader, "mailReply").clicked()
            tryVerify(() => findChild(pane.reader, "mailComposer") !== null)
            const composer = findChild(pane.reader, "mailComposer")
            compare(composer.session, pane.readerState.inlineSession)
            compare(composer.subjectField.text, "Lunch")
            findChild(pane.reader, "mailForward").clicked()
            wait(50)
            compare(findChild(pane.reader, "mailComposer"), composer)
            mailHost.closeComposeSessions()
            tryVerify(() => findChild(pane.reader, "mailComposer") === null)
        }

        // The user's own mail shows Bcc and the delivery marks.
        function test_sentMail() {
            const pane = openPane()
            pane.listState.folder = "sent"
            pane.listState.open(mailHost.sampleKey(3))
            tryCompare(pane.readerState, "found", true)
            const fields = findChild(pane.reader, "mailHeaderFields")
            tryVerify(() => findChild(fields, "mailField1") !== null)
            compare(findChild(fields, "mailField0").text, "bob@x.org \u2713\u2713")
            compare(findChild(fields, "mailField1").text, "carol@x.org \u2713")
            verify(!findChild(pane.reader, "mailCall").visible)
        }

        // A remote picture is blocked and never fetched.
        function test_remoteImageBlocked() {
            const pane = openPane()
            pane.listState.open(mailHost.sampleKey(2))
            tryVerify(() => findChild(pane.reader, "mailBodyText") !== null)
            const view = findChild(pane.reader, "mailRichBodyView")
            tryVerify(() => view.editorState.embeds.length === 1)
            compare(view.editorState.embeds[0].kind, "blocked")
            wait(100)
            compare(mailHost.connections(), 0)
            verify(findChild(pane.reader, "mailReplyAll").visible)
        }

        // The row's menu on a secondary click when it has one, else the
        // alternate action.
        function test_mailRowPointer() {
            const row = createTemporaryObject(rowComponent, root)
            const menus = createTemporarySignalSpy(row, "menuRequested")
            const alternates = createTemporarySignalSpy(row, "alternate")
            const taps = createTemporarySignalSpy(row, "tapped")
            verify(row.height >= 76)
            mouseClick(row)
            compare(taps.count, 1)
            mouseClick(row, 10, 10, Qt.RightButton)
            compare(alternates.count, 1)
            row.hasMenu = true
            mouseClick(row, 10, 10, Qt.RightButton)
            compare(menus.count, 1)
            compare(alternates.count, 1)
        }

        function createTemporarySignalSpy(target, signalName) {
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", root)
            spy.target = target
            spy.signalName = signalName
            return spy
        }

        // Blank lines of the contact header are left out.
        function test_contactHeader() {
            const header = createTemporaryObject(headerComponent, root,
                                                 { name: "Bob", email: "  bob@x.org ", username: "  " })
            compare(findChild(header, "mailContactEmail").text, "bob@x.org")
            verify(findChild(header, "mailContactEmail").visible)
            verify(!findChild(header, "mailContactUsername").visible)
        }
    }
}
