import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta

// The chat's bubbles and rows as the list shows them.
Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: textBubble
        ChatTextBubble { maxWidth: 400; timeText: "10:00" }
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
            timeText: "10:00"
            dateHeader: false
            dateIsToday: false
            dateText: ""
            firstUnread: false
            highlighted: false
            group: false
            showName: false
            showAvatar: false
            senderName: "Ben"
            hasReply: false
            replyId: ""
            replyOutgoing: false
            replyAuthor: ""
            replyKind: 1
            replyText: ""
            fingerprint: ""
            reactions: []
        }
    }

    TestCase {
        name: "ChatViews"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        // The chat screen of Ben's conversation as the router opens it.
        function openChat() {
            const router = EngineContext.router
            router.go("/conversations")
            router.push("/conversations/" + chatHost.benUid())
            const pages = router.branchNavigator(0).pages
            const route = pages[pages.length - 1]
            compare(route.error, "")
            const component = Qt.createComponent("qrc:/Mervanta/chats/chat/qml/ChatScreen.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root, { route: route, width: 800, height: 600 })
        }

        function test_screenShowsTheConversationAndSends() {
            chatHost.benSends("first from Ben")
            chatHost.benSends("see www.example.com")
            const screen = openChat()
            const state = screen.chatState
            tryVerify(() => state.hasContact && state.length >= 2, 5000)
            compare(state.title, "ben User")
            const list = screen.list
            tryVerify(() => list.count >= 2 && list.itemAtIndex(0) !== null, 5000)
            compare(list.itemAtIndex(0).text, "see www.example.com")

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
            verify(!findChild(ten, "readMore").visible)

            const eleven = createTemporaryObject(textBubble, root, { text: lines(11) })
            const longBody = findChild(eleven, "messageText")
            const readMore = findChild(eleven, "readMore")
            tryCompare(longBody, "lineCount", 10)
            verify(longBody.truncated)
            verify(readMore.visible)
            compare(readMore.text, "Read more ...")
            mouseClick(readMore)
            tryCompare(longBody, "lineCount", 11)
            verify(!readMore.visible)
        }

        function test_peerMarkupIsShownAsText() {
            const bubble = createTemporaryObject(textBubble, root, { text: "<b>not bold</b> see www.x.com." })
            const body = findChild(bubble, "messageText")
            verify(body.text.indexOf("&lt;b&gt;not bold&lt;/b&gt;") === 0)
            verify(body.text.indexOf("<a href=\"https://www.x.com\">") > 0)
            verify(body.text.indexOf("</a>.") > 0)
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
    }
}
