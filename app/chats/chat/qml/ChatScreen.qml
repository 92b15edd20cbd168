pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Chats

// The chat with one contact or group: the protection banner, the messages
// newest at the bottom (rows are made only near the viewport), the
// scroll-down button and the input bar. All decisions are the state's; the
// page reports the list's geometry and each rendered frame, and moves the
// list when the state asks.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property ChatScreenState chatState: chat
    readonly property alias list: list
    readonly property alias inputBar: inputBar

    objectName: "chatScreen"
    // While a message is edited the bar names the edit and shows no
    // contact (no avatar, no call buttons); its back button ends the edit.
    title: chat.editing ? Tr.editMessage : chat.title
    showBack: true
    contact: chat.hasContact && !chat.editing ? chat.barContact : null
    isGroup: chat.isGroup && !chat.editing
    handlesBack: true
    onBackRequested: {
        if (chat.editing)
            chat.cancelEdit()
        else
            chat.leave()
    }
    onCallRequested: chat.call()
    // In front (opened, or back from a page over it): the message field
    // takes the keyboard focus, so that what is typed goes into it.
    StackView.onActivated: inputBar.focusField()
    // Escape and the platform's back keys: an edit or a reply ends first.
    Component.onCompleted: page.route.setBackHandler(() => chat.keepOnBack())
    Component.onDestruction: if (page.route) page.route.setBackHandler(undefined)

    ChatTexts { id: texts }

    ChatScreenState {
        id: chat
        objectName: "chatScreenState"
        uid: page.route.parameter("uid")
        router: EngineContext.router
        // Covered by another page: not active.
        active: page.StackView.view === null || page.StackView.status === StackView.Active

        onFrameWanted: if (page.Window.window) page.Window.window.update()
        onJumpToEndRequested: list.toEnd()
        onAnimateToEndRequested: list.animateToEnd()
        onScrollToOffsetRequested: (offset) => list.toOffset(offset)
        onRevealRequested: (index, alignment, animated) => list.reveal(index, alignment, animated)
        onSendFailed: (message, restored) => {
            failure.detail = message
            failure.open()
        }
    }

    Connections {
        target: page.Window.window
        function onFrameSwapped() {
            list.reportVisible()
            chat.frameRendered()
        }
    }

    ColumnLayout {
        id: chatColumn
        anchors.fill: parent
        spacing: 0
        visible: chat.hasContact

        NowPlayingBar {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
        CryptoBanner {
            objectName: "cryptoBanner"
            visible: chat.showBanner
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            onClicked: chat.openCryptoLevel()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "chatList"
                anchors.fill: parent
                clip: true
                visible: chat.hasConversation
                verticalLayoutDirection: ListView.BottomToTop
                cacheBuffer: 600
                reuseItems: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                model: chat.messages

                readonly property real endY: originY + contentHeight - height
                readonly property real offset: endY - contentY

                function report() {
                    if (count === 0) {
                        chat.viewCleared()
                        return
                    }
                    chat.viewMoved(Math.max(0, offset), contentY - originY, Math.max(0, contentHeight - height), height)
                }
                function reportVisible() {
                    if (count === 0)
                        return
                    let newest = -1
                    for (let dy = 1; dy < 40 && newest < 0; dy += 4)
                        newest = indexAt(width / 2, contentY + height - dy)
                    let oldest = indexAt(width / 2, contentY + 1)
                    if (newest >= 0)
                        chat.rowsVisible(newest, oldest < 0 ? newest : oldest)
                }
                function toEnd() {
                    scroller.stop()
                    revealMove.stop()
                    positionViewAtBeginning()
                }
                function toOffset(value) {
                    scroller.stop()
                    revealMove.stop()
                    contentY = endY - value
                }
                function animateToEnd() {
                    scroller.stop()
                    revealMove.stop()
                    scroller.to = endY
                    scroller.duration = 300
                    scroller.atEnd = true
                    scroller.start()
                }
                // The offset that shows the row at `index` with `alignment`
                // (0 its bottom on the list's bottom edge, 1 its top on the top
                // edge) as far as the list's ends allow, or NaN without the row.
                function revealOffset(index, alignment) {
                    const item = itemAtIndex(index)
                    if (!item)
                        return NaN
                    const bottomY = item.y + item.height - height
                    const wanted = (1 - alignment) * bottomY + alignment * item.y
                    return Math.max(originY, Math.min(wanted, endY))
                }
                // Brings the row at `index` to `alignment`: at once, or moving
                // for 200 ms. Every step aims at where the row is then (rows
                // laid out during the move may shift it), and the end puts it
                // exactly there.
                function reveal(index, alignment, animated) {
                    scroller.stop()
                    revealMove.stop()
                    if (!itemAtIndex(index)) {
                        positionViewAtIndex(index, ListView.Center)
                        forceLayout()
                    }
                    if (isNaN(revealOffset(index, alignment)))
                        return
                    revealIndex = index
                    revealAlignment = alignment
                    if (!animated) {
                        settleReveal()
                        return
                    }
                    revealFrom = contentY
                    revealProgress = 0
                    revealMove.start()
                }
                function followReveal() {
                    const target = revealOffset(revealIndex, revealAlignment)
                    if (!isNaN(target))
                        contentY = revealFrom + (target - revealFrom) * revealProgress
                }
                // Moving the list builds rows, which may shift the row again:
                // lays out and aims until it stays.
                function settleReveal() {
                    for (let i = 0; i < 4; ++i) {
                        forceLayout()
                        const target = revealOffset(revealIndex, revealAlignment)
                        if (isNaN(target) || Math.abs(target - contentY) < 0.5)
                            break
                        contentY = target
                    }
                    revealIndex = -1
                }

                // The reveal under way: its row, alignment, start and progress.
                property int revealIndex: -1
                property real revealAlignment: 0.5
                property real revealFrom: 0
                property real revealProgress: 0
                readonly property bool revealing: revealMove.running
                onRevealProgressChanged: if (revealMove.running && revealIndex >= 0) followReveal()

                NumberAnimation {
                    id: revealMove
                    target: list
                    property: "revealProgress"
                    from: 0
                    to: 1
                    duration: 200
                    easing.type: Easing.OutCubic
                    onFinished: if (list.revealIndex >= 0) list.settleReveal()
                }

                onContentYChanged: {
                    report()
                    orderLater()
                }
                onContentHeightChanged: {
                    report()
                    orderLater()
                }
                onHeightChanged: report()
                onCountChanged: {
                    report()
                    orderLater()
                }

                // The rows in reading order for the keyboard's Tab, once the
                // list has made the rows of a change.
                function keepReadingOrder() {
                    chat.orderRows(contentItem)
                }
                function orderLater() {
                    // Qt.callLater through a name: Qt 6.4's qmllint takes it for a property.
                    const later = Qt.callLater
                    later(list.keepReadingOrder)
                }

                NumberAnimation {
                    id: scroller
                    property bool atEnd: false
                    target: list
                    property: "contentY"
                    easing.type: Easing.OutCubic
                    onFinished: {
                        if (atEnd) {
                            list.positionViewAtBeginning()
                            chat.scrollToBottomFinished()
                        }
                    }
                }

                // Held near the top or bottom edge, the pointer scrolls the
                // list (as when dragging over the rows to select them).
                PointHandler {
                    onActiveChanged: {
                        chat.pointerHeld = active
                        if (!active)
                            chat.stopSelectionAutoScroll()
                    }
                    onPointChanged: if (active) chat.selectionDrag(true, point.position.y, list.height)
                }

                delegate: ChatMessageRow {
                    width: list.width
                    chat: page.chatState
                    maxBubbleWidth: Math.max(120, (page.Window.window ? page.Window.window.width : page.width) / 2)
                }
            }

            ScrollDownButton {
                objectName: "scrollDownButton"
                visible: chat.showScrollDown
                marker: chat.newMessageMarker
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                onClicked: chat.scrollToBottom()
            }

            // Files dragged from other programs: the hint while they hover,
            // then the staged files over the list.
            DropFilesOverlay {
                objectName: "dropFilesOverlay"
                visible: chat.dragOver
            }
            FileListPopup {
                anchors.fill: parent
                chat: page.chatState
                backdrop: list
            }
            // Takes files and folders dragged from other programs (a copy).
            DropArea {
                objectName: "chatDropArea"
                anchors.fill: parent

                function describe(event, withData) {
                    const data = {}
                    if (withData) {
                        for (const format of event.formats) {
                            if (chat.fetchesDropFormat(format))
                                data[format] = event.getDataAsArrayBuffer(format)
                        }
                    }
                    return { "urls": event.urls, "formats": event.formats, "data": data,
                             "actions": event.supportedActions }
                }
                onEntered: (drag) => {
                    drag.accept(Qt.CopyAction)
                    chat.dropEntered(describe(drag, false))
                }
                onPositionChanged: (drag) => {
                    drag.accept(Qt.CopyAction)
                    chat.dragOver = true
                }
                onExited: chat.dragOver = false
                onDropped: (drop) => {
                    drop.accept(Qt.CopyAction)
                    chat.dropped(describe(drop, true))
                }
            }
        }

        ChatInputBar {
            id: inputBar
            Layout.fillWidth: true
            visible: !chat.selection.active
            chat: page.chatState
        }

        DashboardSelectionBar {
            objectName: "chatSelectionBar"
            Layout.fillWidth: true
            visible: chat.selection.active
            minHeight: 62
            actions: [
                DashboardSelectionAction {
                    svgIcon: "trash_bin"; label: texts.deleteText
                    enabled: chat.selection.canDelete
                    onTriggered: chat.selection.act(ChatSelection.DeleteAction)
                },
                DashboardSelectionAction {
                    svgIcon: "forward"; label: texts.forward
                    enabled: chat.selection.canForward
                    onTriggered: chat.selection.act(ChatSelection.ForwardAction)
                },
                DashboardSelectionAction {
                    svgIcon: "export"; label: texts.exportText
                    enabled: chat.selection.canExport
                    onTriggered: chat.selection.act(ChatSelection.ExportAction)
                },
                DashboardSelectionAction {
                    svgIcon: "share"; label: texts.share
                    enabled: chat.selection.canShare
                    onTriggered: chat.selection.act(ChatSelection.ShareAction)
                },
                DashboardSelectionAction {
                    svgIcon: "copy"; label: texts.copy
                    enabled: chat.selection.canCopy
                    onTriggered: chat.selection.act(ChatSelection.CopyAction)
                },
                DashboardSelectionAction {
                    svgIcon: "edit"; label: texts.edit
                    enabled: chat.selection.canEdit
                    onTriggered: chat.selection.act(ChatSelection.EditAction)
                },
                DashboardSelectionAction {
                    svgIcon: "reply"; label: texts.reply
                    enabled: chat.selection.canReply
                    onTriggered: chat.selection.act(ChatSelection.ReplyAction)
                }
            ]
            onCancelled: chat.selection.clear()
        }
    }

    // While a message is edited a dark layer covers everything above the
    // input bar and swallows presses, so only the input bar can be used.
    Rectangle {
        objectName: "editOverlay"
        visible: chat.editing
        width: parent.width
        height: chatColumn.y + inputBar.y
        color: Qt.rgba(0, 0, 0, 150 / 255)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    Connections {
        target: chat.selection
        function onDeleteScopeRequested(count) {
            deleteDialog.count = count
            deleteDialog.open()
        }
    }

    // The reaction details of a message, opened from its reactions.
    ReactionInfoDialog {
        id: reactionInfo
        chat: chat
    }
    Connections {
        target: chat
        function onReactionInfoRequested(messageId) { reactionInfo.open() }
        function onFullTextOpened() { fullTextView.open() }
    }
    // The whole of a text too long for its bubble.
    ChatFullTextView {
        id: fullTextView
        model: chat.fullText
        onClosed: chat.closeFullText()
    }
    // The transient message bar (a copied call id).
    Label {
        objectName: "transientMessageBar"
        visible: chat.transientMessage !== ""
        z: 5
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        text: chat.transientMessage
        textFormat: Text.PlainText
        color: AppThemes.darkTheme.onSurface
        leftPadding: 16; rightPadding: 16; topPadding: 10; bottomPadding: 10
        background: Rectangle { radius: 4; color: AppThemes.darkTheme.surfaceContainer.a > 0 ? AppThemes.darkTheme.surfaceContainer : AppThemes.darkTheme.surface }
    }

    // Which messages go: for everyone (own ones only) or for the user.
    Dialog {
        id: deleteDialog
        property int count: 0
        objectName: "deleteMessageDialog"
        anchors.centerIn: parent
        modal: true
        title: texts.deleteTitle(count)
        standardButtons: Dialog.Cancel
        Column {
            spacing: 8
            width: Math.min(360, page.width - 64)
            ItemDelegate {
                objectName: "deleteForEveryone"
                width: parent.width
                text: texts.deleteForEveryone
                onClicked: {
                    deleteDialog.close()
                    chat.selection.deleteWithScope(ChatSelection.ForEveryone)
                }
            }
            ItemDelegate {
                objectName: "deleteForMe"
                width: parent.width
                text: texts.deleteForMe
                onClicked: {
                    deleteDialog.close()
                    chat.selection.deleteWithScope(ChatSelection.ForMe)
                }
            }
        }
    }

    Dialog {
        id: failure
        property string detail: ""
        objectName: "sendFailureSheet"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        Label {
            text: Tr.errorMessage(failure.detail)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            width: Math.min(360, page.width - 64)
        }
    }
}
