pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Chats

// One row of the chat list: the date header, the unread divider, and the
// message line (in groups the sender's avatar column and name), the bubble
// of its kind and the reaction strip. A row that is not loaded yet is a
// 72 px placeholder. The row decides nothing: it calls the chat state.
Item {
    id: row

    required property int index
    required property bool loaded
    required property int kind
    required property string messageId
    required property bool outgoing
    required property bool edited
    required property bool forwarded
    required property int status
    required property string text
    required property bool textCut
    required property string timeText
    required property bool dateHeader
    required property bool dateIsToday
    required property string dateText
    required property bool firstUnread
    required property bool highlighted
    required property bool group
    required property bool showName
    required property bool showAvatar
    required property string senderUid
    required property string senderName
    required property bool hasReply
    required property string replyId
    required property bool replyOutgoing
    required property string replyAuthor
    required property int replyKind
    required property string replyText
    required property string fingerprint
    // The message's reactions, a list of maps from the message model.
    required property var reactions
    required property string myReaction
    required property string lastOwnReaction
    required property bool panelWanted
    required property string attachmentId
    required property int mediaWidth
    required property int mediaHeight
    required property bool selected
    // The card, call or group event fields of the row, a map from the model.
    required property var event

    property ChatScreenState chat: null
    property real maxBubbleWidth: 300
    readonly property bool dark: Theme.dark
    // Kinds: 0 not loaded, 1 text, 2 deleted, 3 key notice, 4 attachment,
    // 5 contact card, 6 group event, 7 call record.
    readonly property bool isKey: kind === 3
    // What the attachment's bubble tells of it (kind and file name).
    property string attachmentSpoken: ""
    readonly property string standIn: kind === 4 ? (attachmentSpoken !== "" ? attachmentSpoken : Tr.attachment)
                                    : kind === 5 ? Tr.contact
                                    : kind === 7 ? Tr.callLC : ""

    // The quick-reaction panel stands at texts, attachments and contact
    // cards only.
    readonly property bool wantsPanel: panelWanted && (kind === 1 || kind === 4 || kind === 5)

    objectName: "chatRow"
    implicitHeight: loaded ? column.implicitHeight : 72

    function placePanel() {
        const list = row.ListView.view
        if (!row.wantsPanel || !list || !row.chat || row.height <= 0)
            return
        panelHost.flipAbove = row.chat.reactionPanelAbove(row.mapToItem(null, 0, row.height).y,
                                                          list.mapToItem(null, 0, list.height).y)
    }
    onWantsPanelChanged: placePanel()
    onHeightChanged: placePanel()

    // In selection mode the check box stands before the message, which
    // takes the rest of the line (5 px after the box).
    readonly property real checkRoom: rowCheck.visible ? rowCheck.width + 5 : 0

    // A control of the row that the keyboard reaches brings the row into
    // view.
    readonly property bool holdsFocus: {
        for (let item = row.Window.activeFocusItem; item; item = item.parent) {
            if (item === row)
                return true
        }
        return false
    }
    onHoldsFocusChanged: {
        const list = row.ListView.view
        if (row.holdsFocus && list)
            list.positionViewAtIndex(row.index, ListView.Contain)
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        enabled: row.loaded
        onDoubleTapped: row.chat.messageDoubleTapped(row.messageId)
        onLongPressed: row.chat.messageLongPressed(row.messageId)
        onTapped: (eventPoint, button) => {
            if (button === Qt.RightButton)
                row.chat.messageLongPressed(row.messageId)
            else
                row.chat.rowTapped(row.messageId)
        }
    }
    // In selection mode every message but call records, group events and
    // key notices has its check box.
    CheckBox {
        id: rowCheck
        objectName: "rowCheckBox"
        visible: row.loaded && row.chat !== null && row.chat.selection.active
                 && row.kind !== 3 && row.kind !== 6 && row.kind !== 7
        z: 2
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        checked: row.selected
        Accessible.name: row.text !== "" ? row.text : row.standIn
        onToggled: row.chat.selection.setChecked(row.messageId, checked)
    }

    Rectangle {
        anchors.fill: parent
        visible: row.highlighted || row.selected
        color: Qt.rgba(Theme.primaryContainer.r, Theme.primaryContainer.g, Theme.primaryContainer.b, 0.5)
    }

    Column {
        id: column
        width: parent.width
        visible: row.loaded

        Label {
            objectName: "dateHeader"
            visible: row.dateHeader
            width: parent.width
            topPadding: 8; bottomPadding: 8
            horizontalAlignment: Text.AlignHCenter
            text: row.dateIsToday ? Tr.today : row.dateText
            textFormat: Text.PlainText
            font.family: Theme.h6Regular.renderFamily
            font.pixelSize: Theme.h6Regular.pixelSize
            color: Theme.surfaceContainer.a > 0 ? Theme.onSurface : Theme.onSurface
        }
        Item {
            objectName: "unreadDivider"
            visible: row.firstUnread
            width: parent.width
            height: visible ? unread.implicitHeight + 8 : 0
            Label {
                id: unread
                objectName: "unreadText"
                anchors.centerIn: parent
                text: "Unread"
                textFormat: Text.PlainText
                font.family: Theme.h6Regular.renderFamily
                font.pixelSize: Theme.h6Regular.pixelSize
                color: Theme.onSecondary
                leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
                background: Rectangle {
                    radius: 12
                    color: Theme.secondaryFixed.a > 0 ? Theme.secondaryFixed : Theme.secondary
                }
            }
        }
        ChatKeyNotice {
            visible: row.isKey
            width: parent.width
            fingerprint: row.fingerprint
            timeText: row.timeText
        }
        SwipeToReply {
            visible: !row.isKey
            width: parent.width
            excludedBottom: strip.height

            Item {
                width: parent.width
                height: line.height + 4 + strip.height

                // Anchored, not placed by x: in a right-to-left interface
                // the line, the avatar column and the bubbles mirror.
                Item {
                    id: line
                    y: 2
                    anchors.left: parent.left
                    anchors.leftMargin: (row.outgoing ? 32 : 12) + row.checkRoom
                    width: parent.width - 44 - row.checkRoom
                    height: Math.max(avatarColumn.height, bubbleColumn.implicitHeight)
                    // The message as a reader tells it: its text (its first
                    // part for a long one) or its kind, then who sent it and
                    // when. A group event's pill speaks for itself.
                    readonly property string spoken: row.kind === 2 ? Tr.messageDeleted
                                                   : row.text === "" ? row.standIn
                                                   : row.text.length > 1000 ? row.text.slice(0, 1000) + "…"
                                                   : row.text
                    Accessible.role: Accessible.ListItem
                    Accessible.ignored: row.kind === 6 || line.spoken === ""
                    Accessible.name: line.spoken
                    Accessible.description: (row.outgoing ? Tr.you
                                             : row.senderName !== "" ? row.senderName
                                             : row.chat !== null ? row.chat.title : "") + ", " + row.timeText

                    Item {
                        id: avatarColumn
                        anchors.left: parent.left
                        visible: row.group
                        width: row.group ? 37 : 0
                        height: avatar.visible ? 33 : 0
                        anchors.bottom: parent.bottom
                        ContactAvatarView {
                            id: avatar
                            objectName: "senderAvatar"
                            visible: row.showAvatar
                            width: 28; height: 28
                            radius: 14
                            name: row.senderName

                            // Opens the sender's profile.
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                Accessible.role: Accessible.Button
                                Accessible.name: row.senderName
                                Accessible.onPressAction: row.chat.openSenderProfile(row.senderUid)
                                onClicked: row.chat.openSenderProfile(row.senderUid)
                            }
                        }
                    }
                    Column {
                        id: bubbleColumn
                        anchors.left: avatarColumn.right
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        Label {
                            objectName: "senderName"
                            visible: row.showName && row.kind !== 6
                            anchors.left: parent.left
                            text: row.senderName
                            textFormat: Text.PlainText
                            font.family: Theme.h6Regular.renderFamily
                            font.pixelSize: Theme.h6Regular.pixelSize
                            font.bold: true
                            color: Theme.primary
                            bottomPadding: 5
                        }
                        // The bubble of the row's kind. Repeaters of at most one
                        // item make the bubbles, not Loaders: the components of
                        // this file are bound, and a Loader of Qt 6.4 cannot
                        // make a bound component.
                        Repeater {
                            model: row.kind !== 4 ? 1 : 0
                            delegate: row.kind === 1 ? textBubble : row.kind === 2 ? deletedBubble
                                    : row.kind === 5 ? contactBubble : row.kind === 6 ? groupEventPill
                                    : row.kind === 7 ? callLogBubble : standInBubble
                        }
                        // Attachment messages only: made for them alone.
                        Repeater {
                            model: row.kind === 4 ? 1 : 0
                            AttachmentBubble {
                                id: attachmentBubble
                                anchors.right: parent && row.outgoing ? parent.right : undefined
                                anchors.left: parent && !row.outgoing ? parent.left : undefined
                                attachmentId: row.attachmentId
                                mediaWidth: row.mediaWidth
                                mediaHeight: row.mediaHeight
                                conversationUid: row.chat ? row.chat.uid : ""
                                timeText: row.timeText
                                outgoing: row.outgoing
                                maxWidth: row.maxBubbleWidth
                                selectionMode: row.chat !== null && row.chat.selection.active
                                Binding {
                                    target: row
                                    property: "attachmentSpoken"
                                    value: attachmentBubble.spoken
                                }
                            }
                        }
                        Item { width: 1; height: 4 }
                    }
                }
                ReactionSummaryStrip {
                    id: strip
                    anchors.top: line.bottom
                    anchors.topMargin: 2
                    anchors.left: parent.left
                    anchors.leftMargin: (row.outgoing ? 32 : 12 + (row.group ? 37 : 0)) + row.checkRoom
                    width: parent.width - 44 - (row.group ? 37 : 0) - row.checkRoom
                    reactions: row.reactions
                    ownReaction: row.lastOwnReaction
                    outgoing: row.outgoing
                    onClicked: row.chat.showReactionInfo(row.messageId)
                }
            }
        }
    }

    // Where the quick-reaction panel stands while it is wanted: under the
    // row (its top 2 px below the row), or over it when the list has too
    // little room below; 12 px in from the row's end for own messages (the
    // start in right-to-left text) and from its start otherwise.
    Item {
        id: panelHost
        objectName: "reactionPanelHost"
        property bool flipAbove: false
        readonly property bool rightSide: row.outgoing !== row.LayoutMirroring.enabled
        visible: row.wantsPanel
        z: 1
        width: childrenRect.width
        height: childrenRect.height
        x: rightSide ? row.width - width - 12 : 12
        y: flipAbove ? -height - 2 : row.height + 2

        Repeater {
            model: row.wantsPanel ? 1 : 0
            ReactionPanel {
                myReaction: row.myReaction
                hasReactions: row.reactions.length > 0
                reactionTotal: row.reactions.length
                alignment: Qt.point(panelHost.rightSide ? 1 : -1, panelHost.flipAbove ? 1 : -1)
                onReact: (emoji) => row.chat.reactTo(row.messageId, emoji)
                onInfo: row.chat.showReactionInfo(row.messageId)
            }
        }
    }

    Component {
        id: capsule
        ReplyCapsule {
            // As wide as the bubble's column it is made in.
            width: parent ? parent.width : 0
            outgoing: row.outgoing
            quotedOutgoing: row.replyOutgoing
            author: row.replyAuthor
            kind: row.replyKind
            preview: row.replyText
            clickable: true
            onClicked: row.chat.scrollToMessage(row.replyId)
        }
    }
    Component {
        id: textBubble
        ChatTextBubble {
            anchors.right: parent && row.outgoing ? parent.right : undefined
            anchors.left: parent && !row.outgoing ? parent.left : undefined
            messageId: row.messageId
            text: row.text
            textCut: row.textCut
            status: row.status
            timeText: row.timeText
            outgoing: row.outgoing
            edited: row.edited
            forwarded: row.forwarded
            maxWidth: row.maxBubbleWidth
            replyCapsule: row.hasReply ? capsule : null
            onTextClicked: row.chat.textTapped(row.messageId)
            onFullTextRequested: if (row.chat) row.chat.openFullText(row.messageId)
        }
    }
    Component {
        id: deletedBubble
        ChatDeletedBubble {
            anchors.right: parent && row.outgoing ? parent.right : undefined
            anchors.left: parent && !row.outgoing ? parent.left : undefined
            timeText: row.timeText
            outgoing: row.outgoing
            maxWidth: row.maxBubbleWidth
        }
    }
    Component {
        id: contactBubble
        ContactBubble {
            anchors.right: parent && row.outgoing ? parent.right : undefined
            anchors.left: parent && !row.outgoing ? parent.left : undefined
            display: row.event.cardDisplay || ""
            alias: row.event.cardAlias || ""
            email: row.event.cardEmail || ""
            outgoing: row.outgoing
            timeText: row.timeText
            forwarded: row.forwarded
            selectionMode: row.chat !== null && row.chat.selection.active
            replyCapsule: row.hasReply ? capsule : null
        }
    }
    Component {
        id: callLogBubble
        CallLogBubble {
            anchors.right: parent && row.outgoing ? parent.right : undefined
            anchors.left: parent && !row.outgoing ? parent.left : undefined
            messageId: row.messageId
            endReason: row.event.endReason !== undefined ? row.event.endReason : -1
            duration: row.event.callDuration || ""
            outgoing: row.outgoing
            timeText: row.timeText
            onCopyRequested: row.chat.copyCallId(row.messageId)
        }
    }
    Component {
        id: groupEventPill
        GroupEventPill {
            anchors.left: parent ? parent.left : undefined
            anchors.right: parent ? parent.right : undefined
            event: row.event.groupEvent !== undefined ? row.event.groupEvent : -1
            permission: row.event.permission !== undefined ? row.event.permission : 1
            hasSender: row.event.hasSender === true
            memberName: row.event.memberName || ""
        }
    }
    Component {
        id: standInBubble
        ChatStandInBubble {
            anchors.right: parent && row.outgoing ? parent.right : undefined
            anchors.left: parent && !row.outgoing ? parent.left : undefined
            label: row.standIn
            timeText: row.timeText
            outgoing: row.outgoing
            maxWidth: row.maxBubbleWidth
        }
    }
}
