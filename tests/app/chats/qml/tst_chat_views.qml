import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Chats
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The chat's bubbles and rows as the list shows them.
Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: textBubble
        ChatTextBubble { maxWidth: 400; timeText: "10:00" }
    }
    // A bubble's surface in black at the incoming bubbles' alpha, on white.
    Component {
        id: bubbleShapeCard
        Rectangle {
            property alias shape: shape
            width: 120
            height: 60
            color: "white"
            BubbleShape {
                id: shape
                x: 10
                y: 10
                width: 100
                height: 40
                fillColor: Qt.rgba(0, 0, 0, 155 / 255)
            }
        }
    }
    Component {
        id: reactionPanel
        ReactionPanel {}
    }
    Component {
        id: summaryStrip
        ReactionSummaryStrip { width: 300 }
    }
    Component {
        id: chatRow
        ChatMessageRow {
            width: 800
            index: 0
            loaded: true
            kind: 1
            messageId: "m1"
            outgoing: false
            edited: false
            forwarded: false
            status: 2
            text: "hello"
            textCut: false
            timeText: "10:00"
            dateHeader: false
            dateIsToday: false
            dateText: ""
            firstUnread: false
            highlighted: false
            group: false
            showName: false
            showAvatar: false
            senderUid: "ben-uid"
            senderName: "Ben"
            hasReply: false
            replyId: ""
            replyOutgoing: false
            replyAuthor: ""
            replyKind: 1
            replyText: ""
            fingerprint: ""
            reactions: []
            myReaction: ""
            lastOwnReaction: ""
            panelWanted: false
            attachmentId: ""
            mediaWidth: 0
            mediaHeight: 0
            selected: false
            event: ({})
        }
    }

    TestCase {
        name: "ChatViews"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function cleanup() {
            chatHost.releaseTime()
        }

        // The chat screen of Ben's conversation as the router opens it.
        function openChat() {
            const router = EngineContext.router
            router.go("/conversations")
            router.push("/conversations/" + chatHost.benUid())
            const pages = router.branchNavigator(0).pages
            const route = pages[pages.length - 1]
            compare(route.error, "")
            const component = Qt.createComponent("qrc:/Mervanta/Chats/chat/qml/ChatScreen.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root, { route: route, width: 800, height: 600 })
        }

        // The square corner's patch is as dark as the rest of a translucent
        // bubble (nothing painted twice), and the other corners stay round.
        function test_bubbleShapeFillsEvenly_data() {
            return [
                { tag: "incoming", outgoing: false, squareX: 10 + 3, roundX: 10 + 100 - 1 },
                { tag: "outgoing", outgoing: true, squareX: 10 + 100 - 4, roundX: 10 }
            ]
        }
        function test_bubbleShapeFillsEvenly(data) {
            const card = createTemporaryObject(bubbleShapeCard, root)
            card.shape.outgoing = data.outgoing
            waitForRendering(card)
            const image = grabImage(card)
            const middle = image.pixel(60, 30)
            const inPatch = image.pixel(data.squareX, 10 + 40 - 4)
            verify(Qt.colorEqual(inPatch, middle), inPatch + " against " + middle)
            // The round bottom corner on the other side leaves its very
            // corner white.
            verify(Qt.colorEqual(image.pixel(data.roundX, 10 + 40 - 1), "white"))
        }

        function test_screenShowsTheConversationAndSends() {
            chatHost.benSends("first from Ben")
            chatHost.benSends("see www.example.com")
            const screen = openChat()
            const state = screen.chatState
            tryVerify(() => state.hasContact && state.length >= 2, 5000)
            compare(state.title, "ben User")
            const list = screen.list
            // Other tests may have written before: the newest row is Ben's last.
            tryVerify(() => list.count >= 2 && list.itemAtIndex(0) !== null
                      && list.itemAtIndex(0).text === "see www.example.com", 5000)

            // Spaces only: the send button shows but cannot send.
            const field = findChild(screen, "chatInputField")
            const send = findChild(screen, "sendButton")
            const record = findChild(screen, "recordButton")
            verify(record.visible)
            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            tryVerify(() => send.visible)
            verify(!send.enabled)
            const before = state.length
            keyClick(Qt.Key_Return)
            wait(50)
            compare(field.text, "  ")

            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            verify(send.enabled)
            keyClick(Qt.Key_Return)
            tryCompare(field, "text", "")
            tryVerify(() => state.length === before + 1, 5000)
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).text === "hi" && list.itemAtIndex(0).outgoing, 5000)
        }

        // A tap on the top bar's title opens the profile of the chat's
        // partner, by the partner's uid.
        function test_titleOpensThePartnersProfile() {
            const screen = openChat()
            tryVerify(() => screen.chatState.hasContact, 5000)
            const title = findChild(screen, "topBarTitle")
            tryVerify(() => title.width > 0 && title.text !== "")
            waitForRendering(screen)
            mouseClick(title)
            const pages = EngineContext.router.branchNavigator(0).pages
            const top = pages[pages.length - 1]
            compare(top.location, "/conversations/" + chatHost.benUid() + "/profile")
            compare(top.parameters.uid, chatHost.benUid())
        }

        // The reactions dialog lists another person's reaction with their
        // name (and no own row), and its title counts the reactions.
        function test_reactionDetailsNameTheOthers() {
            chatHost.benSends("react to this")
            chatHost.benReactsToNewest("\u{1F44D}")
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => state.hasContact && list.count > 0 && list.itemAtIndex(0) !== null
                      && list.itemAtIndex(0).text === "react to this"
                      && list.itemAtIndex(0).reactions.length === 1, 5000)
            state.showReactionInfo(list.itemAtIndex(0).messageId)
            const dialog = findChild(screen, "reactionInfoDialog")
            tryVerify(() => dialog.opened)
            compare(findChild(dialog.contentItem, "reactionInfoTitle").text, "1 reaction")
            verify(!findChild(dialog.contentItem, "reactionInfoOwnRow").visible)
            tryVerify(() => {
                const row = findChild(dialog.contentItem, "reactionInfoRow")
                return row !== null && row.modelData.name === state.title
                    && row.modelData.name !== ""
            }, 5000)
            // The add chip opens the emoji sheet with the emoji panel in it.
            const sheet = findChild(dialog, "reactionInfoEmojiSheet")
            mouseClick(findChild(dialog.contentItem, "reactionInfoAddChip"))
            tryCompare(sheet, "opened", true)
            verify(findChild(sheet.contentItem, "emojiKeyboard") !== null, "the sheet shows the emoji panel")
            sheet.close()
            tryVerify(() => !sheet.visible)
            dialog.close()
            tryVerify(() => !dialog.visible)
        }

        // Staged files show over the list, one row each (the same file
        // twice is two rows), the HD switch only for pictures and videos;
        // the back arrow discards them.
        function test_stagedFilesShowInThePanel() {
            const screen = openChat()
            const state = screen.chatState
            tryVerify(() => state.hasContact)
            const popup = findChild(screen, "fileListPopup")
            verify(!popup.visible)
            state.stageFiles(["/tmp/staged/photo.png", "/tmp/staged/photo.png", "/tmp/staged/paper.pdf"], false)
            tryVerify(() => popup.visible)
            compare(findChild(screen, "fileListTitle").text, "Send Files (3)")
            const rows = findChild(screen, "stagedFileList")
            tryCompare(rows, "count", 3)
            tryVerify(() => rows.itemAtIndex(2) !== null)
            verify(findChild(rows.itemAtIndex(0), "stagedFileHd").visible)
            verify(!findChild(rows.itemAtIndex(2), "stagedFileHd").visible)
            // Send stands out in the theme's primary colour.
            const send = findChild(screen, "stagedFilesSend")
            verify(send.enabled)
            const theme = EngineContext.appState && EngineContext.appState.dark ? AppThemes.darkTheme : AppThemes.lightTheme
            verify(Qt.colorEqual(send.background.color, theme.primary), String(send.background.color))
            compare(findChild(rows.itemAtIndex(0), "stagedFileHd").Accessible.name, "Send pictures and movies in high res")
            mouseClick(findChild(rows.itemAtIndex(2), "stagedFileRemove"))
            tryCompare(rows, "count", 2)
            mouseClick(findChild(screen, "fileListBack"))
            tryVerify(() => !popup.visible)
            compare(state.stagedFiles.length, 0)
        }

        // Opening a chat builds neither the attachment menu nor the emoji
        // panel; each is made when first wanted and kept.
        function test_menuAndEmojiPanelAreBuiltOnFirstUse() {
            const screen = openChat()
            tryVerify(() => screen.chatState.hasContact)
            const menu = findChild(screen, "attachmentMenuLoader")
            const emoji = findChild(screen, "emojiKeyboardLoader")
            compare(menu.item, null)
            compare(emoji.item, null)
            compare(findChild(screen, "emojiGrid"), null)

            mouseClick(findChild(screen, "emojiButton"))
            tryVerify(() => emoji.item !== null && emoji.item.visible)
            verify(emoji.height > 0)
            mouseClick(findChild(screen, "emojiButton"))
            tryVerify(() => !emoji.visible)
            verify(emoji.item !== null)

            mouseClick(findChild(screen, "attachButton"))
            tryVerify(() => menu.item !== null && menu.item.opened)
            compare(menu.item.objectName, "attachmentMenu")
            menu.item.close()
            tryVerify(() => !menu.item.visible)
        }

        // The file dialog opened from the sheet scrolls its list with the
        // wheel, although the sheet stays open behind it.
        function test_fileDialogListScrollsWithTheWheel() {
            const screen = openChat()
            tryVerify(() => screen.chatState.hasContact)
            const menu = findChild(screen, "attachmentMenuLoader")
            mouseClick(findChild(screen, "attachButton"))
            tryVerify(() => menu.item !== null && menu.item.opened)
            const picker = findChild(menu.item, "filePicker")
            verify(picker)
            menu.item.pickFiles()
            picker.currentFolder = "file:///usr/bin"
            let list = null
            tryVerify(() => {
                list = findChild(menu.item.Overlay.overlay, "fileDialogListView")
                return list !== null && list.visible && list.count > 50 && list.contentHeight > 2 * list.height
            }, 5000)
            waitForRendering(list)
            const before = list.contentY
            mouseWheel(list, list.width / 2, list.height / 2, 0, -360)
            tryVerify(() => list.contentY > before + 100, 5000, "contentY " + list.contentY)
            picker.reject()
            tryVerify(() => !menu.item.visible)
        }

        // A long press starts the selection: the bar replaces the input.
        function test_longPressShowsTheSelectionBar() {
            chatHost.benSends("select me")
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => list.count >= 1 && list.itemAtIndex(0) !== null
                      && list.itemAtIndex(0).text === "select me", 5000)
            const bar = findChild(screen, "chatSelectionBar")
            verify(!bar.visible)
            state.messageLongPressed(list.itemAtIndex(0).messageId)
            tryVerify(() => bar.visible)
            verify(!screen.inputBar.visible)
            tryVerify(() => list.itemAtIndex(0).selected)
            const check = findChild(list.itemAtIndex(0), "rowCheckBox")
            verify(check.visible)
            // The incoming bubble stands after the check box, not under it.
            const bubble = findChild(list.itemAtIndex(0), "chatTextBubble")
            tryVerify(() => bubble.mapToItem(list, 0, 0).x >= check.mapToItem(list, check.width, 0).x + 5)
            state.selection.clear()
            tryVerify(() => !bar.visible && screen.inputBar.visible)
        }

        // Edit from the selection bar: the field holds the message's text
        // and has the keyboard focus, so typing changes it at once.
        function test_editFocusesTheField() {
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => state.hasContact)
            const field = findChild(screen, "chatInputField")
            field.forceActiveFocus()
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_K)
            keyClick(Qt.Key_Return)
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).text === "ok"
                      && list.itemAtIndex(0).outgoing, 5000)
            state.messageLongPressed(list.itemAtIndex(0).messageId)
            const bar = findChild(screen, "chatSelectionBar")
            tryVerify(() => bar.visible)
            // The bar's button takes the focus on a click.
            bar.forceActiveFocus()
            verify(!field.activeFocus)
            state.selection.act(ChatSelection.EditAction)
            tryVerify(() => state.editing)
            tryCompare(field, "text", "ok")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_A)
            compare(field.text, "oka")
            state.cancelEdit()
        }

        // While a message is edited the bar reads "Edit Message" without
        // the contact's controls, a dark layer takes the presses meant for
        // the messages, and the back step (Escape) ends the edit and keeps
        // the chat; the next one leaves it.
        function test_editModeCoversTheChatAndBackEndsIt() {
            chatHost.benSends("earlier from Ben")
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => state.hasContact)
            const field = findChild(screen, "chatInputField")
            field.forceActiveFocus()
            keyClick(Qt.Key_M)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_Return)
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).text === "me"
                      && list.itemAtIndex(0).outgoing, 5000)
            const earlier = list.itemAtIndex(1)
            verify(earlier !== null && !earlier.outgoing)
            compare(screen.title, state.title)
            verify(findChild(screen, "topBarCall").visible)
            state.messageLongPressed(list.itemAtIndex(0).messageId)
            state.selection.act(ChatSelection.EditAction)
            tryVerify(() => state.editing)
            compare(screen.title, Tr.editMessage)
            compare(screen.contact, null)
            verify(!findChild(screen, "topBarCall").visible)
            const overlay = findChild(screen, "editOverlay")
            tryVerify(() => overlay.visible && overlay.height > list.height)
            compare(overlay.color, Qt.rgba(0, 0, 0, 150 / 255))
            // A press on the earlier message reaches no row.
            mouseClick(earlier, 40, earlier.height / 2)
            mouseDoubleClickSequence(earlier, 40, earlier.height / 2)
            compare(state.reactionPanelId, "")
            verify(!state.selection.active)
            const pages = EngineContext.router.branchNavigator(0).pages
            const route = pages[pages.length - 1]
            verify(EngineContext.router.maybePop())
            verify(!state.editing)
            verify(!overlay.visible)
            compare(screen.title, state.title)
            verify(findChild(screen, "topBarCall").visible)
            const after = EngineContext.router.branchNavigator(0).pages
            compare(after[after.length - 1], route)
            // With nothing left to end, the page lets the step go.
            verify(!state.keepOnBack())
        }

        // In selection mode a click on a picture's bubble selects or
        // unselects its row and opens nothing (a tap that opens it marks
        // the bubble busy at once); outside it the click opens the picture.
        function test_pictureBubbleInSelectionOnlySelects() {
            chatHost.benSendsPicture()
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).kind === 4, 5000)
            const bubble = findChild(list.itemAtIndex(0), "attachmentBubble")
            tryVerify(() => bubble !== null && bubble.attachment.picture && !bubble.attachment.transferPending, 5000)
            waitForRendering(list)
            state.messageLongPressed(list.itemAtIndex(0).messageId)
            tryVerify(() => list.itemAtIndex(0).selected)
            mouseClick(bubble)
            verify(!bubble.attachment.busy)
            tryVerify(() => !list.itemAtIndex(0).selected)
            mouseClick(bubble)
            verify(!bubble.attachment.busy)
            tryVerify(() => list.itemAtIndex(0).selected)
            state.selection.clear()
            mouseClick(bubble)
            verify(bubble.attachment.busy)
            tryVerify(() => chatHost.chatsTopLocation().indexOf("/media/") >= 0, 5000)
            EngineContext.router.pop()
        }

        // Clearing the conversation while the chat shows it takes every row
        // away (replies, reactions and all) without a row read after it
        // went: the test fails on any warning.
        function test_clearingTheConversationLeavesNoRowBehind() {
            chatHost.benSends("one from Ben")
            chatHost.benSends("two from Ben")
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => state.hasContact && list.count >= 2, 5000)
            tryVerify(() => list.itemAtIndex(0) !== null && !list.itemAtIndex(0).outgoing, 5000)
            chatHost.benReactsToNewest("+1")
            state.startReply(list.itemAtIndex(0).messageId)
            const field = findChild(screen, "chatInputField")
            field.forceActiveFocus()
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_K)
            keyClick(Qt.Key_Return)
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).outgoing
                      && list.itemAtIndex(0).hasReply, 5000)
            state.messageLongPressed(list.itemAtIndex(1).messageId)
            tryVerify(() => state.selection.active)
            waitForRendering(list)
            chatHost.annClearsConversation()
            tryVerify(() => state.length === 0 && list.count === 0, 5000)
            waitForRendering(screen)
            wait(0)
        }

        // Emoji picked in the panel go into the field, which keeps the
        // keyboard: Enter sends them.
        function test_enterAfterPickingEmojiSends() {
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => state.hasContact)
            const emoji = findChild(screen, "emojiKeyboardLoader")
            mouseClick(findChild(screen, "emojiButton"))
            tryVerify(() => emoji.item !== null && emoji.visible)
            waitForRendering(emoji.item)
            mouseClick(emoji.item, 28, 28)
            mouseClick(emoji.item, 28, 28)
            const field = findChild(screen, "chatInputField")
            tryVerify(() => field.text.length > 0)
            const picked = field.text
            verify(field.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).outgoing
                      && list.itemAtIndex(0).text === picked, 5000)
        }

        // Escape while the emoji panel is open closes the panel; the chat
        // stays. The next Escape goes back as before.
        function test_escapeClosesTheEmojiPanelFirst() {
            const screen = openChat()
            tryVerify(() => screen.chatState.hasContact)
            const backs = createTemporaryQmlObject(
                "import QtQuick; import Mervanta; Shortcut { property int count: 0; "
                + "sequences: EngineContext.router.backShortcuts; onActivated: ++count }", screen)
            const emoji = findChild(screen, "emojiKeyboardLoader")
            mouseClick(findChild(screen, "emojiButton"))
            tryVerify(() => emoji.item !== null && emoji.visible)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !emoji.visible)
            compare(backs.count, 0)
            keyClick(Qt.Key_Escape)
            compare(backs.count, 1)
        }

        // A press on the input box outside the field (its edge, the room
        // above the field) puts the caret in the field.
        function test_pressOnTheInputBoxFocusesTheField() {
            const screen = openChat()
            const field = findChild(screen, "chatInputField")
            const box = findChild(screen, "inputBox")
            tryVerify(() => box.visible && box.height > 0)
            field.focus = false
            verify(!field.activeFocus)
            const fieldTop = field.mapToItem(box, 0, 0).y
            verify(fieldTop > 1, "the field starts " + fieldTop + " px into the box")
            mouseClick(box, field.mapToItem(box, field.width / 2, 0).x, 1)
            tryVerify(() => field.activeFocus)

            // The scroll-down button shows only an arrow; readers get a name.
            compare(findChild(screen, "scrollDownButton").Accessible.name, "Go to newest message")
        }

        // A send the core refuses shows the failure sheet and puts the text
        // back into the emptied field.
        function test_failedSendShowsTheSheetAndRestoresTheText() {
            const screen = openChat()
            const field = findChild(screen, "chatInputField")
            tryVerify(() => screen.chatState.hasConversation, 5000)
            field.forceActiveFocus()
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_O)
            chatHost.failNextSend()
            ignoreWarning(/chat: a text could not be sent/)
            keyClick(Qt.Key_Return)
            const sheet = findChild(screen, "sendFailureSheet")
            tryVerify(() => sheet.opened, 5000)
            tryCompare(field, "text", "no")
            sheet.close()
            tryCompare(sheet, "visible", false)
            field.clear()
        }

        // A text over the core's limit is refused: the failure sheet shows
        // the reason and nothing is stored. (Sent while the field holds
        // other text, which stays.)
        function test_overlongTextShowsTheFailureSheet() {
            const screen = openChat()
            const state = screen.chatState
            const field = findChild(screen, "chatInputField")
            tryVerify(() => state.hasConversation, 5000)
            const before = state.length
            field.forceActiveFocus()
            keyClick(Qt.Key_K)
            ignoreWarning(/chat: a text could not be sent/)
            state.send("x".repeat(16 * 1024 * 1024))
            const sheet = findChild(screen, "sendFailureSheet")
            tryVerify(() => sheet.opened, 20000)
            compare(sheet.detail, "the text is too long: 16777216 bytes, at most 65536")
            compare(field.text, "k")
            wait(300)
            compare(state.length, before)
            sheet.close()
            tryCompare(sheet, "visible", false)
            field.clear()
        }

        // A stored text of 1 MiB: its bubble holds the first part only, with
        // "Read more ..."; that opens the whole text in a list of pieces
        // that builds only what shows, and Escape closes it.
        function test_longStoredTextReadsOnInPieces() {
            const id = chatHost.plantLongText(1024 * 1024)
            const screen = openChat()
            const list = screen.list
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).messageId === id, 5000)
            const row = list.itemAtIndex(0)
            verify(row.textCut)
            verify(row.text.length <= 2048)
            const bubble = findChild(row, "chatTextBubble")
            verify(findChild(bubble, "messageText").truncated)
            const readMore = findChild(bubble, "readMore")
            verify(readMore.visible)
            compare(readMore.text, "Read more ...")
            mouseClick(readMore)
            verify(!bubble.expanded)
            const view = findChild(screen, "fullTextView")
            tryVerify(() => view.opened, 2000)
            const pieces = findChild(view, "fullTextPieces")
            verify(pieces.count >= 1024 * 1024 / 2048)
            waitForRendering(pieces)
            let built = 0
            const children = pieces.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName === "fullTextPiece")
                    ++built
            }
            verify(built > 0 && built < 20, built + " pieces built")
            compare(findChild(view, "fullTextClose").Accessible.name, "Close")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !view.visible, 2000)
            tryCompare(pieces, "count", 0)
        }

        // The quick-reaction panel's place: the newest row sits on the list's
        // bottom edge, so its panel stands above it; a row with room below
        // has it below.
        function test_reactionPanelStandsAboveNearTheListsBottom() {
            chatHost.benSends("panel low")
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).text === "panel low", 5000)
            const newestRow = list.itemAtIndex(0)
            const host = findChild(newestRow, "reactionPanelHost")
            verify(!host.visible)
            state.textTapped(newestRow.messageId)
            tryVerify(() => host.visible)
            verify(host.flipAbove)
            state.textTapped(newestRow.messageId)
            tryVerify(() => !host.visible)

            chatHost.benSends("panel high")
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).text === "panel high", 5000)
            waitForRendering(list)
            const higher = list.itemAtIndex(1)
            const bottom = list.mapFromItem(higher, 0, higher.height).y
            if (list.height - bottom >= 52) {
                state.textTapped(higher.messageId)
                tryVerify(() => findChild(higher, "reactionPanelHost").visible)
                verify(!findChild(higher, "reactionPanelHost").flipAbove)
                state.textTapped(higher.messageId)
            }
        }

        // The row of a message among the rows the list has built.
        function builtRow(list, id) {
            const rows = list.contentItem.children
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].visible && rows[i].messageId === id)
                    return rows[i]
            }
            return null
        }

        // A quoted message already loaded: from the first frame after the
        // tap the list moves to it for 200 ms and ends with its row in the
        // middle of the list, where it stays; the row is highlighted for
        // 1.5 s. Both clocks stand still and move only as the test says, so
        // a loaded machine changes nothing.
        function test_quotedMessageCentredWithin200msAndHighlighted() {
            for (let i = 0; i < 30; ++i)
                chatHost.benSends("quoted " + i)
            chatHost.holdTime()
            const screen = openChat()
            const state = screen.chatState
            const list = screen.list
            tryVerify(() => list.count >= 30 && list.itemAtIndex(0) !== null
                      && list.itemAtIndex(0).text === "quoted 29", 5000)
            // Past the opening's timers: the jump to the unread divider and
            // the divider's second.
            chatHost.advanceTime(1100)
            waitForRendering(list)
            // The row of "quoted 12": 17 rows below it and more above, so it
            // can be centred.
            list.positionViewAtEnd()
            let target = null
            tryVerify(() => {
                for (let i = 0; i < list.count && !target; ++i) {
                    const row = list.itemAtIndex(i)
                    if (row && row.text === "quoted 12")
                        target = row
                }
                return target !== null
            }, 60000)
            const id = target.messageId
            list.positionViewAtBeginning()
            waitForRendering(list)
            const offCentre = () => {
                const row = builtRow(list, id)
                return row ? row.y + row.height / 2 - (list.contentY + list.height / 2) : NaN
            }
            verify(!(Math.abs(offCentre()) <= list.height / 2), "the row starts out of view")

            state.scrollToMessage(id)
            compare(state.highlightId, id)
            tryVerify(() => list.revealing, 2000, "the move starts with the next frame")
            for (let elapsed = 0; elapsed < 200; elapsed += 20) {
                chatHost.advanceTime(20)
                waitForRendering(list)
            }
            verify(!list.revealing, "the move takes 200 ms")
            // Centred: a real fault (a row shifted under the move, a missed
            // end) is a row height or more off.
            verify(Math.abs(offCentre()) <= 2, "the row is " + offCentre() + " px off the centre")
            const settledY = list.contentY
            waitForRendering(list)
            waitForRendering(list)
            compare(list.contentY, settledY)
            verify(Math.abs(offCentre()) <= 2, "the row moved " + offCentre() + " px off the centre")

            // Highlighted 1.5 s from the tap.
            verify(builtRow(list, id).highlighted)
            chatHost.advanceTime(1500 - 200 - 1)
            compare(state.highlightId, id)
            verify(builtRow(list, id).highlighted)
            chatHost.advanceTime(1)
            compare(state.highlightId, "")
            tryVerify(() => !builtRow(list, id).highlighted)
        }

        function lines(count) {
            const list = []
            for (let i = 1; i <= count; ++i)
                list.push("line " + i)
            return list.join("\n")
        }

        function test_tenLinesShowWholeElevenOfferReadMore() {
            const ten = createTemporaryObject(textBubble, root, { text: lines(10) })
            const body = findChild(ten, "messageText")
            tryCompare(body, "lineCount", 10)
            compare(body.shownLines, 10)
            verify(!body.truncated)
            verify(!findChild(ten, "readMore").visible)

            const eleven = createTemporaryObject(textBubble, root, { text: lines(11) })
            const longBody = findChild(eleven, "messageText")
            const readMore = findChild(eleven, "readMore")
            tryCompare(longBody, "lineCount", 11)
            verify(longBody.truncated)
            compare(longBody.shownLines, 10)
            // Ten lines' height shows, the eleventh is cut off.
            const box = findChild(ten, "messageTextBox")
            const longBox = findChild(eleven, "messageTextBox")
            tryVerify(() => Math.abs(longBox.height - box.height) <= 1, 1000,
                      longBox.height + " against " + box.height)
            verify(longBox.clip)
            verify(readMore.visible)
            compare(readMore.text, "Read more ...")
            mouseClick(readMore)
            verify(!longBody.truncated)
            compare(longBody.shownLines, 11)
            verify(longBox.height > box.height + 10)
            verify(!readMore.visible)
        }

        // The chat's rows are pooled and reused while the list scrolls: a
        // message's expanded "Read more" and its selection stay with that
        // message and never show on the message a reused row shows next.
        // Every row built at first is expanded or has a selection; the texts
        // are alike, so that only the message differs.
        function test_reusedRowsCarryNoStateOver() {
            for (let i = 0; i < 80; ++i)
                chatHost.benSends(i % 2 === 0 ? lines(12) : "same words")
            const screen = openChat()
            const list = screen.list
            tryVerify(() => list.count >= 80 && list.itemAtIndex(1) !== null
                      && list.itemAtIndex(1).text === lines(12), 5000)
            waitForRendering(list)
            const textRows = () => {
                const found = []
                const rows = list.contentItem.children
                for (let i = 0; i < rows.length; ++i) {
                    if (rows[i].visible && rows[i].objectName === "chatRow" && rows[i].kind === 1)
                        found.push(rows[i])
                }
                return found
            }
            // A row's bubble: rows in the list's cache buffer are made
            // asynchronously, their bubble can come after the row itself.
            const partOf = (row, name) => {
                let part = null
                tryVerify(() => (part = findChild(row, name)) !== null, 5000, name + " of message " + row.messageId)
                return part
            }
            const first = textRows()
            const shown = new Set()
            let expanded = 0
            let selected = 0
            for (const row of first) {
                shown.add(row.messageId)
                if (row.text === lines(12)) {
                    partOf(row, "chatTextBubble").expanded = true
                    verify(!partOf(row, "readMore").visible)
                    ++expanded
                } else {
                    const body = partOf(row, "messageText")
                    body.selectAll()
                    if (body.selectedText !== "")
                        ++selected
                }
            }
            verify(expanded > 0 && selected > 0, expanded + " expanded, " + selected + " selected")

            // Toward older messages until rows built at first show others.
            const reused = () => first.filter(row => row && row.visible && !shown.has(row.messageId)).length
            for (let step = 0; step < 400 && reused() < 2; ++step) {
                list.contentY -= 150
                list.forceLayout()
            }
            verify(reused() >= 2, "rows were reused")
            waitForRendering(list)
            for (const row of textRows()) {
                if (shown.has(row.messageId))
                    continue
                verify(!partOf(row, "chatTextBubble").expanded, "message " + row.messageId + " shows expanded")
                compare(partOf(row, "readMore").visible, row.text === lines(12))
                compare(partOf(row, "messageText").selectedText, "", "message " + row.messageId)
            }
        }

        // The text is selected with the mouse; the copy keys and the menu of
        // a right click on the selection copy it as the message reads (not
        // the room kept for the footer); without a selection a right click
        // opens no menu.
        function test_textSelectsAndCopies() {
            const bubble = createTemporaryObject(textBubble, root, { text: "copy  me\nplease" })
            const body = findChild(bubble, "messageText")
            waitForRendering(bubble)
            mouseClick(body, 2, 2, Qt.RightButton)
            wait(50)
            verify(bubble.selectionMenu === null, "no menu without a selection")
            verify(!body.activeFocus)

            // Across the first line, from its start to past its end.
            mouseDrag(body, 1, 4, body.width - 2, 0)
            tryVerify(() => body.selectedText.length > 0)
            verify(body.activeFocus)
            keySequence(StandardKey.Copy)
            compare(chatHost.clipboardText(), "copy  me")

            mouseClick(body, 6, 4, Qt.RightButton)
            tryVerify(() => bubble.selectionMenu !== null && bubble.selectionMenu.opened)
            const menu = bubble.selectionMenu
            const selectAll = findChild(menu, "selectAllText")
            compare(selectAll.text, "Select all")
            selectAll.triggered()
            const copy = findChild(menu, "copySelection")
            compare(copy.text, "Copy")
            copy.triggered()
            compare(chatHost.clipboardText(), "copy  me\nplease")
            menu.close()
            tryVerify(() => !menu.visible)
        }

        // The reserve at the end of the text keeps its last line clear of
        // the footer drawn over the bubble's bottom end, in the real font.
        function test_footerKeepsClearOfTheText_data() {
            return [
                { tag: "incoming", outgoing: false, edited: false, text: "hi" },
                { tag: "incoming, edited", outgoing: false, edited: true, text: "ok" },
                { tag: "outgoing", outgoing: true, edited: false, text: "hi" },
                { tag: "outgoing, edited", outgoing: true, edited: true, text: "Yes" },
                { tag: "short last line", outgoing: true, edited: false, text: "a first line of some length\nhi" },
            ]
        }
        function test_footerKeepsClearOfTheText(data) {
            const bubble = createTemporaryObject(textBubble, root,
                                                 { text: data.text, outgoing: data.outgoing, edited: data.edited })
            const body = findChild(bubble, "messageText")
            const footer = findChild(bubble, "bubbleFooter")
            const lastLine = data.text.split("\n").pop()
            const metrics = createTemporaryQmlObject("import QtQuick; TextMetrics {}", root)
            metrics.font = body.font
            metrics.text = lastLine
            waitForRendering(bubble)
            const footerBox = footer.mapToItem(bubble, 0, 0, footer.width, footer.height)
            const bodyBox = body.mapToItem(bubble, 0, 0, body.width, body.height)
            // The last line's text ends before the footer starts.
            const textEnd = bodyBox.x + metrics.advanceWidth
            verify(textEnd + 4 <= footerBox.x, "text ends at " + textEnd + ", footer starts at " + footerBox.x)
            verify(footerBox.x >= 0 && footerBox.x + footerBox.width <= bubble.width)
        }

        // In a right-to-left interface (Arabic, Persian, Hebrew, Urdu) the
        // row mirrors: the peer's bubble stands whole at the row's right,
        // the own one at its left, each inside the row; and in either
        // direction the footer keeps clear of the last line of a text in
        // either direction, one line or several.
        function test_rightToLeftRows_data() {
            const arabic = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643 \u064A\u0627 \u0635\u062F\u064A\u0642\u064A"
            const several = arabic + " " + arabic + " " + arabic + " " + arabic + " " + arabic + " " + arabic
            const hebrew = "\u05E9\u05DC\u05D5\u05DD \u05DC\u05DA \u05D7\u05D1\u05E8"
            return [
                { tag: "rtl, peer, arabic", mirrored: true, outgoing: false, text: arabic },
                { tag: "rtl, own, arabic", mirrored: true, outgoing: true, text: arabic },
                { tag: "rtl, own, arabic, lines", mirrored: true, outgoing: true, text: several },
                { tag: "rtl, peer, arabic, lines", mirrored: true, outgoing: false, text: several },
                { tag: "rtl, own, english", mirrored: true, outgoing: true, text: "see you at five" },
                { tag: "rtl, own, english lines", mirrored: true, outgoing: true,
                  text: "a first line of some length that goes on and on and on and on and on\nhi" },
                { tag: "rtl, peer, mixed", mirrored: true, outgoing: false, text: arabic + " Mervanta 2026" },
                { tag: "rtl, own, hebrew", mirrored: true, outgoing: true, text: hebrew },
                { tag: "ltr, own, arabic", mirrored: false, outgoing: true, text: arabic },
                { tag: "ltr, peer, arabic, lines", mirrored: false, outgoing: false, text: several },
            ]
        }
        function test_rightToLeftRows(data) {
            const holder = createTemporaryQmlObject("import QtQuick; Item { width: 800; height: 400; "
                                                    + "LayoutMirroring.childrenInherit: true }", root)
            holder.LayoutMirroring.enabled = data.mirrored
            const row = createTemporaryObject(chatRow, holder, { text: data.text, outgoing: data.outgoing,
                                                                 maxBubbleWidth: 400 })
            const bubble = findChild(row, "chatTextBubble")
            waitForRendering(row)
            const box = bubble.mapToItem(row, 0, 0, bubble.width, bubble.height)
            verify(box.x >= 0 && box.x + box.width <= row.width, "the bubble " + box.x + "+" + box.width
                   + " stands inside the row of " + row.width)
            verify(bubble.width > 100, "the bubble is " + bubble.width + " wide")
            // Own messages at the row's end, the peer's at its start.
            const atRight = box.x + box.width / 2 > row.width / 2
            compare(atRight, data.outgoing !== data.mirrored)

            const body = findChild(bubble, "messageText")
            const footer = findChild(bubble, "bubbleFooter")
            const footerBox = footer.mapToItem(bubble, 0, 0, footer.width, footer.height)
            verify(footerBox.x >= 0 && footerBox.x + footerBox.width <= bubble.width)
            // The last line's ink: the line's glyphs, found from the caret
            // rectangles of its characters.
            const lastLineY = body.positionToRectangle(data.text.length - 1).y
            let left = body.width, right = 0
            for (let i = 0; i < data.text.length; ++i) {
                const r = body.positionToRectangle(i)
                if (Math.abs(r.y - lastLineY) > 1)
                    continue
                const next = body.positionToRectangle(i + 1)
                left = Math.min(left, r.x, next.y === r.y ? next.x : r.x)
                right = Math.max(right, r.x, next.y === r.y ? next.x : r.x)
            }
            const lineHeight = body.positionToRectangle(data.text.length - 1).height
            const ink = body.mapToItem(bubble, left, lastLineY, right - left, lineHeight)
            // Apart side by side, or the footer on a line of its own (the
            // reserve wrapped below the text).
            const apart = ink.x + ink.width + 2 <= footerBox.x || footerBox.x + footerBox.width + 2 <= ink.x
                          || ink.y + ink.height <= footerBox.y + 1
            verify(apart, "last line " + ink.x + "+" + ink.width + ", footer " + footerBox.x + "+" + footerBox.width)
        }

        function test_peerMarkupIsShownAsText() {
            const bubble = createTemporaryObject(textBubble, root, { text: "<b>not bold</b> see www.x.com." })
            const body = findChild(bubble, "messageText")
            // The tags show as written; the one link is the address.
            verify(body.getText(0, body.length).indexOf("<b>not bold</b> see www.x.com.") === 0)
            compare(body.linkAt(body.positionToRectangle(1).x + 1, body.positionToRectangle(1).y + 2), "")
            const at = body.positionToRectangle(body.getText(0, body.length).indexOf("www.x.com") + 2)
            compare(body.linkAt(at.x + 1, at.y + at.height / 2), "https://www.x.com")
        }

        function test_rowsByKind() {
            const placeholder = createTemporaryObject(chatRow, root, { loaded: false, kind: 0 })
            compare(placeholder.height, 72)

            const header = createTemporaryObject(chatRow, root, { dateHeader: true, dateIsToday: true })
            const date = findChild(header, "dateHeader")
            verify(date.visible)
            compare(date.text, "Today")
            const older = createTemporaryObject(chatRow, root, { dateHeader: true, dateText: "March 05, 2025" })
            compare(findChild(older, "dateHeader").text, "March 05, 2025")

            const divider = createTemporaryObject(chatRow, root, { firstUnread: true })
            verify(findChild(divider, "unreadDivider").visible)
        }

        // The texts of a row in the small style (the date header, the unread
        // divider, a group sender's name, the key notice's time, the reply
        // capsule's lines, a group event) follow a change of the text size at
        // once, as the message text does, and the date header grows with its
        // text.
        function test_rowTextsFollowTheTextSize_data() {
            return [
                { tag: "date header", props: { dateHeader: true, dateText: "March 05, 2025" }, name: "dateHeader" },
                { tag: "unread divider", props: { firstUnread: true }, name: "unreadText" },
                { tag: "sender name", props: { group: true, showName: true }, name: "senderName" },
                { tag: "key notice time", props: { kind: 3, fingerprint: "ab12" }, name: "keyNoticeTime" },
                { tag: "reply author", props: { hasReply: true, replyAuthor: "Ann", replyText: "earlier" },
                  name: "replyAuthor" },
                { tag: "reply preview", props: { hasReply: true, replyAuthor: "Ann", replyText: "earlier" },
                  name: "replyPreview" },
                { tag: "group event", props: { kind: 6, group: true, event: { groupEvent: 0, hasSender: true,
                                                                              memberName: "Ann" } },
                  name: "groupEventText" },
                { tag: "message text", props: {}, name: "messageText" }
            ]
        }
        function test_rowTextsFollowTheTextSize(data) {
            const row = createTemporaryObject(chatRow, root, data.props)
            const text = findChild(row, data.name)
            verify(text !== null, data.name)
            const size = text.font.pixelSize
            const height = text.implicitHeight
            AppThemes.textScale = 1.2
            try {
                compare(text.font.pixelSize, Math.round(size * 1.2))
                tryVerify(() => text.implicitHeight > height, 1000, text.implicitHeight + " after " + height)
            } finally {
                AppThemes.textScale = 1.0
            }
            compare(text.font.pixelSize, size)
        }

        // Every descendant of `item` named `name`.
        function namedChildren(item, name) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name)
                    found.push(child)
                found = found.concat(namedChildren(child, name))
            }
            return found
        }

        // No reactions: the six quick emoji and add, no info. The own 🎉 is
        // a seventh, selected, whose click removes it (an empty emoji).
        function test_reactionPanelButtons() {
            const plain = createTemporaryObject(reactionPanel, root, {})
            compare(namedChildren(plain, "reactionPanelEmoji").length, 6)
            verify(findChild(plain, "reactionPanelAdd").visible)
            verify(!findChild(plain, "reactionPanelInfo").visible)

            const party = createTemporaryObject(reactionPanel, root, { myReaction: "\u{1F389}", hasReactions: true,
                                                                       reactionTotal: 1 })
            const buttons = namedChildren(party, "reactionPanelEmoji")
            compare(buttons.length, 7)
            compare(buttons[6].Accessible.name, "\u{1F389}")
            verify(buttons[6].checked)
            verify(!buttons[0].checked)
            verify(findChild(party, "reactionPanelInfo").visible)
            compare(findChild(party, "reactionPanelInfo").Accessible.name, "1 reaction")
            const chosen = []
            party.react.connect((emoji) => chosen.push(emoji))
            tryVerify(() => buttons[6].scale === 1)
            mouseClick(buttons[6])
            mouseClick(buttons[2])
            compare(chosen, ["", "\u{1F602}"])

            const thumbs = createTemporaryObject(reactionPanel, root, { myReaction: "\u{1F44D}", hasReactions: true })
            compare(namedChildren(thumbs, "reactionPanelEmoji").length, 6)
        }

        // The add button opens the emoji sheet with the whole emoji panel in
        // it; a choice there closes the sheet and reacts with it.
        function test_addButtonOpensTheEmojiSheet() {
            const panel = createTemporaryObject(reactionPanel, root, {})
            const chosen = []
            panel.react.connect((emoji) => chosen.push(emoji))
            const sheet = findChild(panel, "reactionEmojiSheet")
            const add = findChild(panel, "reactionPanelAdd")
            tryVerify(() => add.scale === 1)
            mouseClick(add)
            tryCompare(sheet, "opened", true)
            const keyboard = findChild(sheet.contentItem, "emojiKeyboard")
            verify(keyboard !== null, "the sheet shows the emoji panel")
            verify(sheet.height > 0)
            keyboard.emojiSelected("\u{1F600}")
            tryCompare(sheet, "visible", false)
            compare(chosen, ["\u{1F600}"])
        }

        // Every quick emoji draws in colour, not only those the text font
        // lacks (it has monochrome faces of the heart and the faces).
        function test_quickEmojiDrawInColour() {
            const panel = createTemporaryObject(reactionPanel, root, {})
            const buttons = namedChildren(panel, "reactionPanelEmoji")
            tryVerify(() => buttons[buttons.length - 1].scale === 1)
            waitForRendering(panel)
            const image = grabImage(panel)
            const behind = image.pixel(1, Math.floor(image.height / 2))
            for (const button of buttons) {
                // The glyph's own pixels (not the panel's colour behind it)
                // that are far from grey.
                const at = button.mapToItem(panel, 0, 0)
                let coloured = 0
                for (let y = Math.max(0, Math.floor(at.y)); y < Math.min(image.height, at.y + button.height); ++y) {
                    for (let x = Math.max(0, Math.floor(at.x)); x < Math.min(image.width, at.x + button.width); ++x) {
                        const c = image.pixel(x, y)
                        const apart = Math.abs(c.r - behind.r) + Math.abs(c.g - behind.g) + Math.abs(c.b - behind.b)
                        if (apart > 0.3 && Math.max(Math.abs(c.r - c.g), Math.abs(c.r - c.b), Math.abs(c.g - c.b)) > 0.15)
                            ++coloured
                    }
                }
                verify(coloured > 20, button.Accessible.name + " draws in colour (" + coloured + " coloured pixels)")
            }
        }

        // Emoji in a message's text draw in colour, as in the panel.
        function test_bubbleEmojiDrawInColour() {
            const bubble = createTemporaryObject(textBubble, root, { text: "\u{1F602} \u2764\uFE0F \u{1F622}" })
            const body = findChild(bubble, "messageText")
            waitForRendering(bubble)
            const image = grabImage(bubble)
            const box = body.mapToItem(bubble, 0, 0, body.width, body.height)
            // The bubble's own colour, in its bottom start corner.
            const behind = image.pixel(4, image.height - 4)
            let coloured = 0
            for (let y = Math.max(0, Math.floor(box.y)); y < Math.min(image.height, box.y + box.height); ++y) {
                for (let x = Math.max(0, Math.floor(box.x)); x < Math.min(image.width, box.x + box.width); ++x) {
                    const c = image.pixel(x, y)
                    const apart = Math.abs(c.r - behind.r) + Math.abs(c.g - behind.g) + Math.abs(c.b - behind.b)
                    if (apart > 0.3 && Math.max(Math.abs(c.r - c.g), Math.abs(c.r - c.b), Math.abs(c.g - c.b)) > 0.3)
                        ++coloured
                }
            }
            verify(coloured > 60, "the emoji draw in colour (" + coloured + " coloured pixels)")
        }

        // The first reactions show at once; a withdrawn chip shrinks and
        // fades and then leaves; the strip keeps its height until the last
        // chip has left.
        function test_withdrawnChipLeavesAfterItsExit() {
            const strip = createTemporaryObject(summaryStrip, root, { reactions: ["\u{1F44D}", "\u{1F602}"] })
            let chips = namedChildren(strip, "reactionChipWrapper")
            compare(chips.length, 2)
            compare(chips[0].progress, 1)
            tryVerify(() => strip.implicitHeight > 0)
            strip.reactions = ["\u{1F602}"]
            // Still there while it shrinks and fades.
            compare(namedChildren(strip, "reactionChipWrapper").length, 2)
            tryVerify(() => namedChildren(strip, "reactionChipWrapper").length === 1, 2000)
            strip.reactions = []
            verify(strip.implicitHeight > 0)
            tryVerify(() => namedChildren(strip, "reactionChipWrapper").length === 0, 2000)
            compare(strip.implicitHeight, 0)
        }
    }
}
