import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: avatarComponent
        MailAvatar {}
    }

    TestCase {
        name: "MailWorkspaceFrameViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function openPage(width) {
            const router = EngineContext.router
            router.go("/mail")
            const pages = router.branchNavigator(router.currentBranch).pages
            const route = pages[pages.length - 1]
            compare(route.error, "")
            const component = Qt.createComponent("qrc:/Mervanta/Mail/workspace/qml/MailPage.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root, { route: route, width: width ?? root.width,
                                                            height: root.height })
        }

        function workspaceOf(page, width, windowWidth) {
            const workspace = page.workspace
            workspace.windowWidth = windowWidth
            workspace.width = width
            // The rows and columns lay out when the window is next drawn.
            waitForRendering(workspace)
            return workspace
        }

        // The empty reading pane's sentence stays on one line in a pane
        // that has room for it, in the pane's font.
        function test_emptyReadingPaneText() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const pane = findChild(workspace, "emptyReading")
            const message = findChild(pane, "emptyReadingMessage")
            const title = findChild(pane, "emptyReadingTitle")
            tryVerify(() => pane.width >= 400)
            compare(message.lineCount, 1)
            compare(title.lineCount, 1)
            compare(message.font.family, PaneStyle.text(AppThemes.current, 13).style.renderFamily)
            compare(title.font.family, PaneStyle.text(AppThemes.current, 17).style.renderFamily)
        }

        // A wide window: the toolbar with only "New mail" (no narrow top bar
        // made), the folder strip with its divider, the list beside the empty
        // reading pane.
        function test_wideLayout() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            verify(findChild(workspace, "mailToolbar").visible)
            compare(findChild(workspace, "mailTopBar"), null)
            verify(!ws.singlePane)
            tryCompare(findChild(workspace, "folderStrip"), "width", ws.folderWidth + 10)
            verify(findChild(workspace, "folderDivider"))
            verify(findChild(workspace, "listDivider"))
            verify(findChild(workspace, "emptyReading").visible)
            verify(findChild(workspace, "newMailButton").visible)
            compare(ws.toolbarActions.length, 0)
            verify(findChild(workspace, "folderRow_Inbox"))
            verify(findChild(workspace, "folderRow_Trash"))
            // Hiding the folders slides the strip away.
            mouseClick(findChild(findChild(workspace, "mailToolbar"), "foldersButton"))
            verify(!ws.foldersVisible)
            tryCompare(findChild(workspace, "folderStrip"), "width", 0)
            ws.toggleFolders()
            tryCompare(findChild(workspace, "folderStrip"), "width", ws.folderWidth + 10)
        }

        // A page not yet sized makes no panes; once its width arrives the
        // layout of that width is made at once, the folder strip at its full
        // width without sliding in. Shown or hidden later, the strip slides.
        function test_laidOutOnceItHasItsWidth_data() {
            return [
                { tag: "two panes", width: 1000, twoPanes: true },
                { tag: "one pane", width: 700, twoPanes: false },
            ]
        }
        function test_laidOutOnceItHasItsWidth(data) {
            const page = openPage(0)
            const workspace = page.workspace
            const ws = workspace.workspaceState
            compare(findChild(workspace, "listSlot"), null)
            compare(findChild(workspace, "folderStrip").width, 0)
            workspace.windowWidth = data.width
            page.width = data.width
            compare(ws.singlePane, !data.twoPanes)
            verify(findChild(workspace, "listSlot"))
            compare(findChild(workspace, "listDivider") !== null, data.twoPanes)
            compare(findChild(workspace, "folderStrip").width, data.twoPanes ? ws.folderWidth + 10 : 0)
            if (!data.twoPanes)
                return
            waitForRendering(workspace)
            ws.toggleFolders()
            const strip = findChild(workspace, "folderStrip")
            verify(strip.width > 0, "the strip slides away")
            tryCompare(strip, "width", 0)
            ws.toggleFolders()
            tryCompare(strip, "width", ws.folderWidth + 10)
        }

        // The workspace lives while the mail branch is shown: leaving the
        // branch disposes it (the back button then finds none), coming back
        // makes a new one, on the Inbox as at any start.
        function test_workspaceLivesWhileItsBranchIsShown() {
            const router = EngineContext.router
            const page = openPage()
            const first = workspaceOf(page, 1000, 1000)
            first.workspaceState.pickFolder(1)
            verify(first.workspaceState.folderId !== "inbox")
            router.go("/conversations")
            tryCompare(page, "workspace", null)
            verify(!router.maybePop())
            router.go("/mail")
            tryVerify(() => page.workspace !== null)
            verify(page.workspace !== first)
            const again = workspaceOf(page, 1000, 1000)
            compare(again.workspaceState.folderId, "inbox")
            verify(findChild(again, "folderRow_Inbox"))
        }

        // Once the frame the last workspace went in has passed, its session
        // in the pane closes and what the workspace held is given back; the
        // next visit's workspace then works from the start: folders, a new
        // mail in the pane and back to the empty reading pane.
        function test_comingBackAfterTheWorkspaceWasReleased() {
            const router = EngineContext.router
            const page = openPage()
            const first = workspaceOf(page, 1000, 1000)
            mouseClick(findChild(first, "newMailButton"))
            verify(first.workspaceState.paneSession)
            compare(mailHost.composeSessionCount(), 1)
            router.go("/conversations")
            tryCompare(page, "workspace", null)
            tryVerify(() => mailHost.composeSessionCount() === 0)
            router.go("/mail")
            tryVerify(() => page.workspace !== null)
            const again = workspaceOf(page, 1000, 1000)
            const ws = again.workspaceState
            compare(ws.paneSession, null)
            tryVerify(() => findChild(again, "emptyReading") !== null)
            ws.pickFolder(1)
            verify(ws.folderId !== "inbox")
            verify(findChild(again, "folderRow_Inbox"))
            mouseClick(findChild(again, "newMailButton"))
            verify(ws.paneSession)
            tryVerify(() => findChild(again, "composerSlot") !== null)
            ws.releasePane()
            verify(!ws.paneSession)
            tryVerify(() => findChild(again, "emptyReading") !== null)
        }

        // The drawer, the menus and the dialogs are made when first wanted,
        // not with the workspace. The drawer is made as soon as the folders
        // are not inline, as a swipe from the window's edge opens it then.
        function test_madeWhenWanted() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            const names = ["drawer", "moreMenu", "folderMenu", "moveMenu", "rowMenu", "folderNameDialog",
                           "emptyTrashDialog", "removeFolderDialog", "conversationDetails", "contactCard",
                           "callPicker"]
            for (const name of names)
                compare(workspace[name], null, name)
            workspace.newFolder()
            verify(workspace.folderNameDialog !== null)
            tryVerify(() => workspace.folderNameDialog.opened)
            workspace.folderNameDialog.close()
            tryVerify(() => !workspace.folderNameDialog.visible)
            compare(workspace.drawer, null)
            compare(workspace.moreMenu, null)

            ws.toggleFolders()
            verify(workspace.drawer !== null)
            verify(!workspace.drawer.visible)
            mousePress(root, 1, 300)
            for (let x = 20; x <= 320; x += 20)
                mouseMove(root, x, 300, -1, Qt.LeftButton)
            mouseRelease(root, 320, 300)
            tryVerify(() => workspace.drawer.opened)
            verify(EngineContext.router.maybePop())
            tryVerify(() => !workspace.drawer.visible)
            ws.toggleFolders()
        }

        // The workspace's menus wear the panes' menu theme.
        function test_menusThemed() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const theme = PaneStyle.menuTheme(AppThemes.current)
            mouseClick(findChild(findChild(workspace, "mailToolbar"), "moreButton"))
            workspace.makeAll()
            tryCompare(workspace.moreMenu, "opened", true)
            for (const menu of [workspace.moreMenu, workspace.folderMenu, workspace.moveMenu, workspace.rowMenu]) {
                compare(menu.background.objectName, "paneMenuBackground")
                verify(Qt.colorEqual(menu.background.color, theme.menuColor))
                compare(menu.background.radius, 8)
            }
            compare(workspace.moreMenu.itemAt(0).background.objectName, "paneMenuItemBackground")
            workspace.moreMenu.close()
            tryCompare(workspace.moreMenu, "visible", false)
        }

        // A window narrower than 800 has the top bar; narrower than 720 the
        // folders are in the drawer and one pane shows.
        function test_narrowLayout() {
            const page = openPage()
            const workspace = workspaceOf(page, 700, 700)
            const ws = workspace.workspaceState
            verify(ws.singlePane)
            verify(findChild(workspace, "mailTopBar").visible)
            verify(!findChild(workspace, "mailToolbar").visible)
            verify(findChild(workspace, "listSlot"))
            tryCompare(findChild(workspace, "folderStrip"), "width", 0)
            workspace.foldersPressed()
            tryVerify(() => workspace.drawer.opened)
            // The back button closes the drawer, then the reader; then it is
            // not the workspace's.
            verify(EngineContext.router.maybePop())
            tryVerify(() => !workspace.drawer.visible)
            ws.readerShown = true
            verify(EngineContext.router.maybePop())
            verify(!ws.readerShown)
            verify(!EngineContext.router.maybePop())
        }

        // Right steps the focused divider by 24, Home resets it; it reads
        // its rounded position.
        function test_folderDividerKeys() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            const divider = findChild(workspace, "folderDivider")
            ws.folderReset()
            divider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(ws.folderWidth, 244)
            compare(divider.dividerState.value, "244")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(ws.folderWidth, 196)
            keyClick(Qt.Key_Home)
            compare(ws.folderWidth, 220)
            compare(divider.Accessible.name, Tr.mailResizeFolders)
        }

        // The new-folder dialog refuses a system folder's name in any case
        // and accepts a new one.
        function test_folderNameDialog() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            workspace.newFolder()
            const dialog = workspace.folderNameDialog
            tryVerify(() => dialog.opened)
            const field = findChild(dialog.contentItem, "folderNameField")
            const confirm = findChild(dialog.footer, "folderNameConfirm")
            verify(!confirm.enabled)
            field.text = " INBOX "
            verify(findChild(dialog.contentItem, "folderNameError").visible)
            verify(!confirm.enabled)
            field.text = "Trips"
            verify(!findChild(dialog.contentItem, "folderNameError").visible)
            verify(confirm.enabled)
            dialog.close()
            tryVerify(() => !dialog.visible)
        }

        // "New mail" opens a session in the compose pane, in place of the
        // reading pane, its composer showing that session, and a second new
        // mail the next one; releasing it brings the empty reading pane back.
        function test_newMail() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            mouseClick(findChild(workspace, "newMailButton"))
            verify(ws.paneSession)
            tryVerify(() => findChild(workspace, "composerSlot") !== null)
            const slot = findChild(workspace, "composerSlot")
            tryVerify(() => findChild(slot, "mailComposer") !== null)
            compare(findChild(slot, "mailComposer").session, ws.paneSession)
            const first = ws.paneSession
            mouseClick(findChild(workspace, "newMailButton"))
            tryVerify(() => ws.paneSession !== first && ws.paneSession !== null)
            tryCompare(findChild(findChild(workspace, "composerSlot"), "mailComposer"), "session", ws.paneSession)
            ws.releasePane()
            verify(!ws.paneSession)
            tryVerify(() => findChild(workspace, "emptyReading") !== null)
        }

        // The message list shows the workspace's folder; a folder picked in
        // the pane reaches it, and a conversation it opens comes back.
        function test_listFollowsTheWorkspace() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            const list = findChild(workspace, "listSlot")
            verify(list)
            compare(list.listState.folder, ws.folderId)
            mouseClick(findChild(workspace, "folderRow_Trash"))
            verify(ws.inTrash)
            compare(list.listState.folder, ws.folderId)
            list.listState.open("conversation-key")
            compare(ws.openKey, "conversation-key")
            ws.readerShown = false
            compare(list.listState.readerShown, false)
        }

        // A conversation opened from the list shows in the reading pane
        // beside it: the pane reads the workspace's reader.
        function test_openConversationShowsInTheReader() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const list = findChild(workspace, "listSlot")
            const reader = findChild(workspace, "readerState")
            mailHost.useSampleMail(list.listState, reader, mailHost.listen())
            list.listState.open(mailHost.sampleKey(1))
            tryCompare(reader, "found", true)
            tryVerify(() => findChild(workspace, "readerSlot") !== null)
            const slot = findChild(workspace, "readerSlot")
            compare(slot.readerState, reader)
            tryCompare(findChild(slot, "mailReaderSubject"), "text", "Lunch")
            tryVerify(() => findChild(slot, "mailBodyText") !== null)
        }

        // The secure-conversation line lists the participants of the open
        // conversation, never the user.
        function test_conversationDetails() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const list = findChild(workspace, "listSlot")
            const reader = findChild(workspace, "readerState")
            mailHost.useSampleMail(list.listState, reader, mailHost.listen())
            list.listState.open(mailHost.sampleKey(2))
            tryVerify(() => findChild(workspace, "readerSlot") !== null)
            const line = findChild(findChild(workspace, "readerSlot"), "mailSecureConversation")
            tryVerify(() => line !== null && line.visible)
            mouseClick(line)
            const dialog = workspace.conversationDetails
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Conversation details")
            compare(dialog.people.map(person => person.address), ["carol@x.org", "bob@x.org"])
            compare(dialog.people.map(person => person.displayName), ["Carol", "Bob"])
            mouseClick(findChild(dialog.footer, "mailConversationDetailsClose"))
            tryVerify(() => !dialog.visible)
        }

        // A folder's count that goes (the last unread mail read) and comes
        // back: the label gives the room back and takes it again.
        function test_folderCountComesAndGoes() {
            const component = Qt.createComponent("qrc:/Mervanta/Mail/workspace/qml/MailFolderRow.qml")
            verify(component.status === Component.Ready, component.errorString())
            const folder = (count) => ({ index: 0, label: "Inbox", icon: "inbox", count: count, named: false,
                                         shown: true, tooltip: "Inbox" })
            const row = createTemporaryObject(component, root, { modelData: folder(1), width: 220 })
            waitForRendering(row)
            const count = findChild(row, "folderCount")
            const label = findChild(row, "folderLabel")
            verify(count.visible)
            const narrower = label.width
            row.modelData = folder(0)
            waitForRendering(row)
            verify(!count.visible)
            verify(label.width > narrower)
            row.modelData = folder(12)
            waitForRendering(row)
            verify(count.visible)
            compare(count.text, "12")
            verify(label.width < narrower)
        }

        // The notice line shows a text without Undo and closes by itself;
        // the workspace hears that it closed.
        function test_noticeLine() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            workspace.noticeLine.show(Tr.mailSentNotice)
            tryVerify(() => workspace.noticeLine.opened)
            compare(workspace.noticeLine.text, "Email sent")
            verify(!findChild(workspace.noticeLine.contentItem, "mailNoticeUndo").visible)
            verify(ws.noticeSerial > 0)
            tryVerify(() => !workspace.noticeLine.visible, 6000)
            compare(ws.noticeSerial, 0)
        }

        function menuNames(menu) {
            const names = []
            for (let i = 0; i < menu.count; ++i)
                names.push(menu.itemAt(i).objectName)
            return names
        }

        // From Trash the move menu offers Archive (and named folders), never
        // Inbox; from Sent no Inbox either; "New folder" closes it.
        function test_moveMenu() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            mouseClick(findChild(workspace, "folderRow_Trash"))
            workspace.openMoveMenu([], workspace.mapToGlobal(200, 200))
            tryVerify(() => workspace.moveMenu.opened)
            compare(menuNames(workspace.moveMenu), ["moveMenu_archived", "moveMenuDivider", "moveMenu_new-folder"])
            workspace.moveMenu.close()
            tryVerify(() => !workspace.moveMenu.visible)
            ws.pickFolder(ws.folderRows.findIndex(row => row.label === "Sent"))
            workspace.openMoveMenu([], workspace.mapToGlobal(200, 200))
            tryVerify(() => workspace.moveMenu.opened)
            compare(menuNames(workspace.moveMenu),
                    ["moveMenu_archived", "moveMenu_trash", "moveMenuDivider", "moveMenu_new-folder"])
            compare(workspace.moveMenu.itemAt(0).text, "Archive")
            workspace.moveMenu.close()
            tryVerify(() => !workspace.moveMenu.visible)
        }

        // Emptying the Trash asks with the count; a tap outside is a cancel.
        function test_emptyTrashDialog() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const ws = workspace.workspaceState
            ws.emptyTrashAsked(3)
            const dialog = workspace.emptyTrashDialog
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Delete permanently?")
            compare(dialog.message, "Permanently delete 3 conversations from this device? This cannot be undone.")
            compare(findChild(dialog, "confirmationConfirm").text, "Empty Trash")
            compare(dialog.confirmColor, Theme.error)
            mouseClick(root, 5, 5)
            tryVerify(() => !dialog.visible)
            compare(dialog.answer, undefined)
            ws.emptyTrashAsked(1)
            tryVerify(() => dialog.opened)
            compare(dialog.message, "Permanently delete 1 conversation from this device? This cannot be undone.")
            mouseClick(findChild(dialog, "confirmationCancel"))
            tryVerify(() => !dialog.visible)
            compare(dialog.answer, false)
        }

        // Deleting a named folder asks first, with the folder's name.
        function test_removeFolderDialog() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            workspace.makeAll()
            const dialog = workspace.removeFolderDialog
            dialog.askFor("Work")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Delete \"Work\"?")
            compare(dialog.message, "Mail in this folder will move back to Inbox or Sent.")
            compare(findChild(dialog, "confirmationConfirm").text, "Delete folder")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(dialog.answer, undefined)
        }

        // The workspace over the sample mail with the conversation of
        // sample `n` open in the reader; its ways out are recorded.
        function openSample(n) {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            const list = findChild(workspace, "listSlot")
            const reader = findChild(workspace, "readerState")
            mailHost.useSampleMail(list.listState, reader, mailHost.listen())
            workspace.makeAll()
            mailHost.useSampleDirectory(workspace.contactCard.cardState)
            for (const state of [reader, workspace.contactCard.cardState, workspace.callPicker.pickerState])
                mailHost.recordLeaving(state)
            mailHost.clearLeavings()
            list.listState.open(mailHost.sampleKey(n))
            tryVerify(() => findChild(workspace, "readerSlot") !== null)
            tryVerify(() => findChild(findChild(workspace, "readerSlot"), "mailSenderLabel") !== null)
            return workspace
        }

        function entryStates(card) {
            return ["mailCardNewMail", "mailCardOpenChat", "mailCardCall"].map(name => findChild(card, name).enabled)
        }

        // The sender's name opens the card of Carol, a contact: her name and
        // address, her contact avatar, every entry enabled, every control
        // named; "Open chat" closes it and goes to her conversation. The
        // card of an address outside the directory says so, shows the
        // address and a plain avatar, and its disabled entries do nothing;
        // Escape closes it without a result.
        function test_contactCard() {
            const workspace = openSample(2)
            const card = workspace.contactCard
            mouseClick(findChild(findChild(workspace, "readerSlot"), "mailSenderLabel"))
            tryVerify(() => card.opened)
            compare(findChild(card, "mailContactName").text, "Carol")
            compare(findChild(card, "mailContactEmail").text, "carol@x.org")
            verify(!findChild(card, "mailNotInDirectory").visible)
            verify(findChild(card, "mailCardMailAvatar").visible)
            verify(findChild(findChild(card, "mailCardMailAvatar"), "mailContactAvatar") !== null)
            compare(entryStates(card), [true, true, true])
            compare(findChild(card, "mailCardOpenChat").text, "Open chat")
            compare(findChild(card.footer, "mailContactCardClose").text, "Close")
            const found = mailHost.accessibleControls(card.contentItem)
            verify(found.unnamed.length === 0, "controls without a name:\n" + found.unnamed.join("\n"))
            verify(found.bareTapAreas.length === 0, "taps outside any control:\n" + found.bareTapAreas.join("\n"))
            mouseClick(findChild(card, "mailCardOpenChat"))
            tryVerify(() => !card.visible)
            compare(mailHost.leavings(), ["go /conversations/" + mailHost.sampleUidText(3)])

            mailHost.clearLeavings()
            card.showAddress("ann@q.org")
            tryVerify(() => card.opened)
            const line = findChild(card, "mailNotInDirectory")
            verify(line.visible)
            compare(line.text, "Not in the Mervanta directory")
            compare(findChild(card, "mailContactEmail").text, "ann@q.org")
            verify(findChild(findChild(card, "mailCardMailAvatar"), "mailRawAvatar") !== null)
            compare(findChild(findChild(card, "mailCardMailAvatar"), "mailContactAvatar"), null)
            compare(entryStates(card), [false, false, false])
            for (const name of ["mailCardNewMail", "mailCardOpenChat", "mailCardCall"])
                mouseClick(findChild(card, name))
            verify(card.opened)
            compare(mailHost.leavings(), [])
            compare(workspace.workspaceState.paneSession, null)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !card.visible)
        }

        // The avatars of registered contacts (Bob and Carol, the samples'
        // senders) are their contact avatars with the shield asked for, in
        // the list rows, the reader and the conversation details, not the
        // plain avatar made from the name.
        function test_contactAvatars() {
            const workspace = openSample(2)
            const rows = findChild(workspace, "mailListView")
            tryVerify(() => rows.itemAtIndex(0) !== null && rows.itemAtIndex(1) !== null)
            const shown = []
            for (const row of [rows.itemAtIndex(0), rows.itemAtIndex(1)]) {
                const avatar = findChild(row, "mailContactAvatar")
                verify(avatar !== null)
                verify(avatar.visible)
                verify(avatar.displayShield)
                compare(findChild(row, "mailRawAvatar"), null)
                shown.push(avatar.contact.display)
            }
            compare(shown.sort(), ["Bob", "Carol"])
            const slot = findChild(workspace, "readerSlot")
            tryVerify(() => findChild(slot, "mailContactAvatar") !== null)
            compare(findChild(slot, "mailContactAvatar").contact.display, "Carol")
            const dialog = workspace.conversationDetails
            dialog.showFor(findChild(workspace, "readerState").participants())
            tryVerify(() => dialog.opened)
            const people = findChild(dialog.contentItem, "mailParticipant")
            verify(people !== null)
            verify(findChild(people, "mailContactAvatar") !== null)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
        }

        // A row's person given again (its row changed, as when the
        // directory learnt the sender's contact) looks the contact up again:
        // the plain avatar becomes the contact's. The user's own address
        // never looks one up.
        function test_avatarLooksUpAgain() {
            const known = {}
            const avatar = createTemporaryObject(avatarComponent, root, {
                person: { address: "dan@x.org", displayName: "dan@x.org", pictureSource: "" },
                size: 34, ownAddress: "me@x.org", contactFor: (address) => known[address] || null })
            verify(findChild(avatar, "mailRawAvatar") !== null)
            known["dan@x.org"] = { display: "Dan", isGroup: false, fingerprint: "", sendMessageAllowed: true }
            known["me@x.org"] = known["dan@x.org"]
            avatar.person = { address: "dan@x.org", displayName: "Dan", pictureSource: "" }
            tryVerify(() => findChild(avatar, "mailContactAvatar") !== null)
            compare(findChild(avatar, "mailRawAvatar"), null)
            avatar.person = { address: "me@x.org", displayName: "Me", pictureSource: "" }
            tryVerify(() => findChild(avatar, "mailRawAvatar") !== null)
            compare(findChild(avatar, "mailContactAvatar"), null)
        }

        // A favourite's tile opens its card: the contact's avatar, name,
        // user name and address; "New mail" closes it and writes to the
        // contact in the compose pane. A tile in the drawer closes the
        // drawer.
        function test_favoriteCard() {
            const page = openPage()
            const workspace = workspaceOf(page, 1000, 1000)
            // (The test's favourites reach only the panes already made.)
            workspace.makeAll()
            mailHost.offerFavorites(["Fern"])
            const pane = findChild(workspace, "inlineFolderPane")
            tryVerify(() => findChild(pane, "favoriteTile") !== null)
            mouseClick(findChild(pane, "favoriteTile"))
            const card = workspace.contactCard
            tryVerify(() => card.opened)
            compare(findChild(card, "mailContactName").text, "Fern")
            compare(findChild(card, "mailContactUsername").text, "fern_f")
            compare(findChild(card, "mailContactEmail").text, "fern@fav.org")
            verify(findChild(card, "mailCardContactAvatar").visible)
            verify(!findChild(card, "mailCardMailAvatar").visible)
            compare(entryStates(card), [true, true, true])
            mouseClick(findChild(card, "mailCardNewMail"))
            tryVerify(() => !card.visible)
            const ws = workspace.workspaceState
            tryVerify(() => ws.paneSession !== null)
            compare(mailHost.composeTo(ws.paneSession), ["fern@fav.org"])
            mailHost.closeComposeSessions()
            ws.releasePane()

            // In the narrow layout the drawer closes for the card.
            workspaceOf(page, 700, 700)
            workspace.foldersPressed()
            tryVerify(() => workspace.drawer.opened)
            const inDrawer = findChild(workspace.drawer.contentItem, "favoriteTile")
            verify(inDrawer !== null)
            mouseClick(inDrawer)
            tryVerify(() => card.opened)
            tryVerify(() => !workspace.drawer.visible)
            compare(findChild(card, "mailContactName").text, "Fern")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !card.visible)
        }

        // Calling from a mail with two contacts among its people offers
        // them (Carol, then Bob) in the picker, its rows named; Escape closes it, and a
        // picked row closes it and goes to that contact's conversation. A
        // mail reaching one contact goes to that contact's conversation
        // straight away; the chat button to the sender's.
        function test_callPicker() {
            const workspace = openSample(2)
            const picker = workspace.callPicker
            const slot = findChild(workspace, "readerSlot")
            tryVerify(() => findChild(slot, "mailCall") !== null && findChild(slot, "mailCall").visible)
            mouseClick(findChild(slot, "mailCall"))
            tryVerify(() => picker.opened)
            compare(picker.title, "Call")
            const rows = findChild(picker, "mailCallPickerRows")
            tryCompare(rows, "count", 2)
            compare(findChild(rows.itemAtIndex(0), "mailCallPickerName").text, "Carol")
            compare(findChild(rows.itemAtIndex(1), "mailCallPickerAlias").text, "bob@x.org")
            compare(findChild(picker.footer, "mailCallPickerCancel").text, "Cancel")
            const found = mailHost.accessibleControls(picker.contentItem)
            verify(found.unnamed.length === 0, "controls without a name:\n" + found.unnamed.join("\n"))
            verify(found.bareTapAreas.length === 0, "taps outside any control:\n" + found.bareTapAreas.join("\n"))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !picker.visible)
            compare(mailHost.leavings(), [])
            mouseClick(findChild(slot, "mailCall"))
            tryVerify(() => picker.opened)
            mouseClick(rows.itemAtIndex(1))
            tryVerify(() => !picker.visible)
            compare(mailHost.leavings(), ["go /conversations/" + mailHost.sampleUidText(2)])

            mailHost.clearLeavings()
            mouseClick(findChild(slot, "mailChatWithSender"))
            compare(mailHost.leavings(), ["go /conversations/" + mailHost.sampleUidText(3)])
            mailHost.clearLeavings()
            findChild(workspace, "listSlot").listState.open(mailHost.sampleKey(1))
            tryVerify(() => findChild(findChild(workspace, "readerSlot"), "mailSenderLabel").text.startsWith("Bob"))
            mouseClick(findChild(findChild(workspace, "readerSlot"), "mailCall"))
            compare(mailHost.leavings(), ["go /conversations/" + mailHost.sampleUidText(2)])
            verify(!picker.visible)
        }
    }
}
