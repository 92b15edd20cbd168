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
                scrollTarget: listState.scrollTarget
                onScrollTargetConsumed: listState.scrollTarget = ""
            }
        }
    }

    // One mail with every action and two attachments, as the reader state
    // gives it, its body not to be had.
    Component {
        id: messageComponent
        MailMessageView {
            width: 700
            readerState: MailReaderState {}
            mail: ({
                id: "m1", own: false, senderAddress: "ann@x.org", senderLabel: "Ann",
                person: { address: "ann@x.org", displayName: "Ann", pictureSource: "" },
                time: "9:00", preview: "", fields: [], replyAll: true, chat: true, call: true,
                state: "failed", body: [], format: {},
                attachments: [
                    { name: "plan.pdf", size: "1 KB", image: false, attachment: {} },
                    { name: "photo.png", size: "2 KB", image: true, attachment: {} }
                ]
            })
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

        // The test grouped the Inbox by thread (put back after it).
        property bool threaded: false

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        // Puts back the store's sort a test chose (null when none).
        property var restoreSort: null

        function cleanup() {
            if (threaded)
                mailHost.useThread(false)
            threaded = false
            if (restoreSort)
                restoreSort()
            restoreSort = null
        }

        function openThread() {
            const pane = openPane()
            threaded = true
            mailHost.useThread(true)
            const view = findChild(pane.list, "mailListView")
            tryCompare(view, "count", 2)
            return pane
        }

        // The list row of a thread, or of one of its mails.
        function rowWhere(view, test) {
            for (let i = 0; i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                const item = view.itemAtIndex(i)
                if (item && test(item))
                    return item
            }
            return null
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
        // recipients and previews starting "You: ". Only a row whose mail
        // has attachments shows the clip.
        function test_listRows() {
            const pane = openPane()
            tryVerify(() => rowTexts(pane.list, "mailRowNames").join("|") === "Carol, Bob|Bob")
            // Once the mails are read, no Inbox row has attachments.
            tryVerify(() => rowTexts(pane.list, "mailRowPreview").every(text => text !== ""))
            const view = findChild(pane.list, "mailListView")
            for (let i = 0; i < view.count; ++i) {
                const clip = findChild(view.itemAtIndex(i), "mailRowAttachment")
                verify(!clip || !clip.visible)
            }
            compare(findChild(pane.list, "mailListTitle").text, "Inbox")
            compare(findChild(pane.list, "mailListSearch").hint, "Search Inbox")
            pane.listState.folder = "sent"
            tryCompare(findChild(pane.list, "mailListView"), "count", 1)
            compare(rowTexts(pane.list, "mailRowNames"), ["Bob"])
            tryVerify(() => rowTexts(pane.list, "mailRowPreview")[0] === "You: Attached")
            tryVerify(() => findChild(view.itemAtIndex(0), "mailRowAttachment") !== null)
            verify(findChild(view.itemAtIndex(0), "mailRowAttachment").visible)
        }

        // The row made ahead of the list's rows is never shown and never a
        // row of the list.
        function test_rowMadeAhead() {
            const pane = openPane()
            const ahead = findChild(pane.list, "mailRowAhead")
            tryCompare(ahead, "count", 1)
            verify(!ahead.objectAt(0).visible)
            const view = findChild(pane.list, "mailListView")
            compare(view.count, 2)
            tryVerify(() => rowTexts(pane.list, "mailRowNames").join("|") === "Carol, Bob|Bob")
            // Another folder still loading shows its busy state alone.
            pane.listState.folder = "archived"
            tryCompare(findChild(pane.list, "mailListLoading"), "visible", true)
            compare(view.count, 0)
            compare(ahead.count, 1)
        }

        // Rows arriving in an empty list make only the rows shown before
        // their first frame; the next row, within the list's cache buffer,
        // is made after that frame.
        function test_firstRowsMadeBeforeTheBuffer() {
            const port = mailHost.listen()
            let view = null
            let firstFrame = null
            const note = () => {
                if (firstFrame === null && view !== null && view.count > 0)
                    firstFrame = [view.itemAtIndex(0) !== null, view.itemAtIndex(1) !== null]
            }
            // Noted before the list's own handler turns the buffer on.
            root.Window.window.afterAnimating.connect(note)
            const pane = createTemporaryObject(paneComponent, root, { height: 220 })
            view = findChild(pane.list, "mailListView")
            mailHost.useSampleMail(pane.listState, pane.readerState, port)
            tryVerify(() => firstFrame !== null)
            root.Window.window.afterAnimating.disconnect(note)
            verify(view.itemAtIndex(0).y + view.itemAtIndex(0).height >= view.height,
                   "the first row fills the list")
            compare(firstFrame, [true, false])
            tryVerify(() => view.itemAtIndex(1) !== null)
            compare(view.count, 2)
        }

        // The list's menus are made the first time they open, then kept;
        // what is chosen in them reaches the list and shows checked when the
        // menu opens again.
        function test_listMenusMadeWhenOpened_data() {
            return [
                { tag: "sort", button: "mailSortButton", menu: "mailSortMenu", item: 2,
                  chosen: (state) => state.sortKey === 2 },
                { tag: "date range", button: "mailRangeChip", menu: "mailRangeMenu", item: 3,
                  chosen: (state) => state.dateRange === 3 },
                { tag: "folder actions", button: "mailFolderActions", menu: "mailActionsMenu", item: 0,
                  chosen: (state) => state.selectionCount === 2 },
            ]
        }
        function test_listMenusMadeWhenOpened(data) {
            const pane = openPane()
            const sort = pane.listState.sortKey
            restoreSort = () => pane.listState.chooseSort(sort)
            compare(findChild(pane.list, data.menu), null)
            const button = findChild(pane.list, data.button)
            mouseClick(button)
            const menu = findChild(pane.list, data.menu)
            verify(menu)
            tryCompare(menu, "opened", true)
            mouseClick(menu.itemAt(data.item))
            tryVerify(() => data.chosen(pane.listState))
            tryCompare(menu, "visible", false)
            mouseClick(button)
            compare(findChild(pane.list, data.menu), menu)
            tryCompare(menu, "opened", true)
            if (menu.itemAt(data.item).checkable)
                verify(menu.itemAt(data.item).checked)
            menu.close()
            tryCompare(menu, "visible", false)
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

        // The item with the keyboard's focus.
        function focused() {
            return root.Window.activeFocusItem
        }
        function ringShown(item) {
            const ring = findChild(item, "focusRing")
            return ring !== null && ring.visible
        }
        // Tab until `test` holds for the focused item, at most `most` times.
        function tabUntil(test, most) {
            for (let i = 0; i < most; ++i) {
                keyClick(Qt.Key_Tab)
                if (focused() && test(focused()))
                    return focused()
            }
            return null
        }

        // By keyboard alone: Tab reaches the list as one stop, on its
        // current row (ringed); the arrows move the row, Enter opens its
        // conversation; Tab goes on through the reading pane's actions,
        // each ringed, and Space on Reply starts the reply. A screen reader's Press opens a row as a tap does.
        function test_listAndReaderByKeyboard() {
            const pane = openPane()
            const view = findChild(pane.list, "mailListView")
            waitForRendering(pane)
            const first = tabUntil((item) => item.rowKey !== undefined, 15)
            verify(first !== null, "Tab never reached a row")
            compare(first, view.itemAtIndex(0))
            verify(ringShown(first))
            keyClick(Qt.Key_Down)
            compare(view.currentIndex, 1)
            compare(focused(), view.itemAtIndex(1))
            verify(ringShown(view.itemAtIndex(1)))
            verify(!ringShown(first))
            keyClick(Qt.Key_Up)
            compare(focused(), first)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(pane.listState.openKey, view.itemAtIndex(1).rowKey)
            tryCompare(pane.readerState, "found", true)
            tryVerify(() => pane.readerState.mails.length > 0 && pane.readerState.mails[0].state === "ready")
            waitForRendering(pane.reader)

            // Tab reaches each action shown, ringed.
            const actions = findChild(pane.reader, "mailActions")
            const shown = []
            for (let i = 0; i < actions.children.length; ++i) {
                if (actions.children[i].visible)
                    shown.push(actions.children[i].objectName)
            }
            verify(shown.indexOf("mailReply") >= 0)
            const secure = tabUntil((item) => item.objectName === "mailSecureConversation", 5)
            verify(secure !== null, "Tab never reached the secure conversation line")
            const reached = []
            for (let i = 0; i < shown.length; ++i) {
                keyClick(Qt.Key_Tab)
                reached.push(focused().objectName)
                verify(ringShown(focused()), focused().objectName + " shows no focus")
            }
            compare(reached.slice().sort(), shown.slice().sort())
            for (let i = 0; i < shown.length && focused().objectName !== "mailReply"; ++i)
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(focused().objectName, "mailReply")
            keyClick(Qt.Key_Space)
            tryVerify(() => pane.readerState.inlineSession !== null)
            mailHost.closeComposeSessions()
            tryVerify(() => findChild(pane.reader, "mailComposer") === null)

            // A screen reader's Press on the other row opens it.
            const other = view.itemAtIndex(0)
            verify(mailHost.pressAccessibly(other))
            compare(pane.listState.openKey, other.rowKey)
        }

        // A mail's controls take Tab from the left: the actions as they
        // stand in their row, then each attachment and Export all, each
        // showing its focus.
        function test_mailControlsInTabOrder() {
            const view = createTemporaryObject(messageComponent, root)
            waitForRendering(view)
            const first = tabUntil((item) => item.objectName === "mailReply", 10)
            verify(first !== null, "Tab never reached Reply")
            verify(ringShown(first), "Reply shows no focus")
            const reached = [first]
            for (let i = 0; i < 7; ++i) {
                keyClick(Qt.Key_Tab)
                reached.push(focused())
                verify(ringShown(focused()), focused().objectName + " shows no focus")
            }
            compare(reached.map((item) => item.objectName === "mailAttachmentTile" ? item.Accessible.name
                                                                                     : item.objectName),
                    ["mailReply", "mailReplyAll", "mailForward", "mailCall", "mailChatWithSender",
                     "plan.pdf", "photo.png", "mailExportAll"])
            for (let i = 1; i < 5; ++i) {
                verify(reached[i].mapToItem(view, 0, 0).x > reached[i - 1].mapToItem(view, 0, 0).x,
                       reached[i].objectName + " stands left of the action before it")
            }
            // The actions keep to the right edge.
            const chat = reached[4]
            verify(chat.mapToItem(view, chat.width, 0).x > view.width - 2)
        }

        // Expanding a thread unfolds its mails below it over 200 ms and
        // collapsing folds them away the same way; the expander's tooltip
        // says which it does.
        function test_threadMailsUnfoldInTheList() {
            const pane = openThread()
            const view = findChild(pane.list, "mailListView")
            const thread = rowWhere(view, (item) => item.rowKey === mailHost.sampleThreadKey())
            const expander = findChild(thread, "mailExpandButton")
            verify(expander.visible)
            compare(expander.tip, "Expand")
            compare(expander.Accessible.name, "Expand")
            mouseClick(expander)
            tryCompare(view, "count", 5)
            const mail = rowWhere(view, (item) => item.rowKind === "threadMail")
            verify(mail.reveal < 1, "unfolding, at " + mail.reveal)
            tryCompare(mail, "reveal", 1)
            verify(mail.height >= 76)
            compare(findChild(thread, "mailExpandButton").tip, "Collapse")

            mouseClick(findChild(thread, "mailExpandButton"))
            tryCompare(view, "count", 2)
            tryVerify(() => mail.reveal < 1)
            compare(findChild(thread, "mailExpandButton").tip, "Expand")
        }

        // In the reading pane the older mails of a thread are folded to one
        // line and unfold by their height over 200 ms on a tap; a mail
        // opened from its thread row unfolds and is then scrolled to.
        function test_olderMailsUnfoldInTheReader() {
            const pane = openThread()
            pane.reader.height = 300
            pane.listState.open(mailHost.sampleThreadKey())
            tryCompare(pane.readerState, "found", true)
            compare(pane.readerState.messageCount, 3)
            // Every body read (a store change makes the boxes anew).
            tryVerify(() => pane.readerState.mails.every((mail) => mail.state === "ready"))
            waitForRendering(pane.reader)
            const column = findChild(pane.reader, "mailReaderList").contentItem.children[0]
            const mailBoxes = []
            for (let i = 0; i < column.children.length; ++i) {
                if (column.children[i].objectName === "mailBox")
                    mailBoxes.push(column.children[i])
            }
            compare(mailBoxes.length, 3)
            verify(!findChild(mailBoxes[0], "mailCollapsedTile").visible)
            tryVerify(() => findChild(mailBoxes[0], "mailMessageView").height > 0)
            const older = mailBoxes[2]
            // Folded: the mail is not made.
            verify(findChild(older, "mailMessageView") === null)
            const expander = findChild(older, "mailExpandMail")
            compare(expander.tip, "Expand")
            expander.clicked()
            // Made at once, shown as it unfolds.
            const unfolding = findChild(older, "mailMessageView")
            verify(unfolding !== null)
            verify(older.unfold < 1, "unfolding, at " + older.unfold)
            tryCompare(older, "unfold", 1)
            tryVerify(() => unfolding.height === unfolding.implicitHeight && unfolding.height > 0)
            compare(expander.tip, "Collapse")
            compare(expander.Accessible.name, "Collapse")
            expander.clicked()
            verify(older.unfold > 0, "folding, at " + older.unfold)
            tryVerify(() => findChild(older, "mailMessageView") === null)

            // Opened from its row: unfolded, then scrolled into view.
            const list = findChild(pane.reader, "mailReaderList")
            compare(list.contentY, 0)
            pane.listState.open(mailHost.sampleThreadKey(), mailHost.sampleKey(1))
            tryVerify(() => pane.readerState.expandedMails.indexOf(mailHost.sampleKey(1)) >= 0)
            tryCompare(pane.listState, "scrollTarget", "")
            tryVerify(() => list.contentY > 0, 2000)
        }

        // The inline reply's title row and fields stay pinned under the
        // pane's header while its editor scrolls with the mails.
        function test_inlineReplyPinned() {
            const pane = openPane()
            pane.reader.height = 400
            pane.listState.open(mailHost.sampleKey(1))
            tryCompare(pane.readerState, "found", true)
            findChild(pane.reader, "mailReply").clicked()
            tryVerify(() => findChild(pane.reader, "mailComposer") !== null)
            const composer = findChild(pane.reader, "mailComposer")
            waitForRendering(pane.reader)
            const pinned = findChild(pane.reader, "mailReplyTop")
            compare(composer.topHalf.parent, pinned)
            compare(composer.bottomHalf.parent, findChild(pane.reader, "mailReplyBottom"))
            verify(pinned.visible && pinned.height > 100)
            const title = findChild(composer, "mailComposerTitleRow")
            const subject = findChild(pane.reader, "mailReaderSubject")
            verify(title.mapToItem(pane.reader, 0, 0).y > subject.mapToItem(pane.reader, 0, 0).y)
            const list = findChild(pane.reader, "mailReaderList")
            verify(list.contentHeight > list.height)
            // Once the rows have settled (and the caret was brought into
            // sight).
            wait(300)
            list.contentY = 0
            const titleAt = title.mapToItem(pane.reader, 0, 0).y
            const edit = composer.editorView.textEdit
            const editAt = edit.mapToItem(pane.reader, 0, 0).y
            list.contentY = 50
            compare(title.mapToItem(pane.reader, 0, 0).y, titleAt)
            compare(edit.mapToItem(pane.reader, 0, 0).y, editAt - 50)
            mailHost.closeComposeSessions()
            tryVerify(() => findChild(pane.reader, "mailComposer") === null)
            verify(!pinned.visible)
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
