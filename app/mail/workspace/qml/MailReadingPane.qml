pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Mail

// The reading pane: a pinned header with the subject (and, when it
// replaces the list, a back button; in a window narrower than 800 a
// mark-unread button), the secure-conversation line with the number of
// mails, then every mail of the open conversation newest first in one
// scrolling column: the newest in full, the older ones as one line each
// that unfolds on a tap (and folds again) over 200 ms. A reply being
// written in the conversation sits between the header and the mails: its
// title row and fields pinned under the header, its editor at the head of
// the scrolling column. Another conversation starts at the top with its
// older mails collapsed; a mail opened from its thread row is unfolded and,
// once it has unfolded, scrolled to over 200 ms.
Rectangle {
    id: pane

    required property MailReaderState readerState
    // The pane replaces the list (single-pane layout).
    property bool narrow: false
    // The window is narrower than 800.
    property bool narrowWindow: false
    property bool tinted: true
    // A mail to expand and scroll to once; `scrollTargetConsumed` clears it.
    property string scrollTarget: ""
    property string ownAddress: ""
    // address => the contact object of that address, or null: the reader
    // state's contact of the address by default.
    property var contactFor: pane.avatarContactOf

    // The registered contact of an address, whose avatar shows with its
    // shield; null for the user's own address and an unknown one.
    function avatarContactOf(address) {
        return pane.readerState.avatarContact(address)
    }

    signal back()
    signal markUnread()
    signal conversationDetails()
    signal scrollTargetConsumed()
    signal contactCard(string address)
    signal callRequested(string mailId)
    signal chatRequested(string address)

    function scrollToMail(index: int) {
        const box = boxes.itemAt(index)
        if (!box)
            return
        scrollAnimation.to = Math.max(0, Math.min(box.y, mailList.contentHeight - mailList.height))
        scrollAnimation.restart()
    }
    function consumeScrollTarget() {
        const target = pane.scrollTarget
        if (target === "")
            return
        const delay = pane.readerState.revealMail(target)
        if (delay < 0)
            return
        pane.scrollTargetConsumed()
        // After the next frame; a mail that unfolds first is scrolled to
        // once it has.
        revealTimer.index = pane.readerState.placeOf(target)
        revealTimer.interval = Math.max(1, delay)
        revealTimer.restart()
    }

    objectName: "mailReadingPane"
    color: tinted ? PaneStyle.readingPaneSurface(AppThemes.current) : PaneStyle.paneSurface(AppThemes.current)
    clip: true

    Connections {
        target: pane.readerState
        function onViewKeyChanged() {
            revealTimer.stop()
            scrollAnimation.stop()
            mailList.contentY = 0
        }
        function onConversationChanged() {
            pane.consumeScrollTarget()
        }
        function onShowReplyRequested() {
            mailList.contentY = 0
        }
    }
    // Consumed after the change has settled (clearing the target from
    // its own change would loop through the binding that sets it).
    onScrollTargetChanged: {
        const later = Qt.callLater
        later(pane.consumeScrollTarget)
    }

    // A control of the scrolling column that takes the keyboard's focus
    // comes into sight.
    MailFocusInSight {
        flickable: mailList
        content: mailColumn
    }

    Timer {
        id: revealTimer

        property int index: 0

        onTriggered: pane.scrollToMail(revealTimer.index)
    }
    NumberAnimation {
        id: scrollAnimation

        target: mailList
        property: "contentY"
        duration: 200
        easing.type: Easing.OutCubic
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: pane.narrow ? 8 : 20
        anchors.rightMargin: pane.narrow ? 8 : 20
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 4
            MailIconButton {
                objectName: "mailBackToMail"
                visible: pane.narrow
                iconName: "arrow_back"
                tip: Tr.mailBackToMail
                onClicked: pane.back()
            }
            Label {
                id: subjectLabel

                objectName: "mailReaderSubject"
                Layout.fillWidth: true
                text: pane.readerState.subject
                font.pixelSize: 22
                font.weight: Font.DemiBold
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: Theme.onSurface
                ToolTip.visible: subjectHover.hovered && subjectLabel.truncated
                ToolTip.text: pane.readerState.subject
                ToolTip.delay: 600
                HoverHandler {
                    id: subjectHover
                }
            }
            MailIconButton {
                objectName: "mailReaderMarkUnread"
                visible: pane.narrowWindow
                iconName: "mark_chat_read"
                tip: Tr.mailMarkUnread
                onClicked: pane.markUnread()
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 12
            Button {
                id: secureConversation

                objectName: "mailSecureConversation"
                flat: true
                text: "\ud83d\udd12 " + Tr.mailSecureConversation
                onClicked: pane.conversationDetails()

                FocusRing {
                    parent: secureConversation.background
                    shown: secureConversation.visualFocus
                }
            }
            Label {
                objectName: "mailReaderCount"
                height: parent.children[0].height
                verticalAlignment: Text.AlignVCenter
                text: Tr.mailMessageCount(pane.readerState.messageCount)
                color: Theme.onSurfaceVariant
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        // The inline reply's title row and fields, pinned.
        Item {
            id: replyTop

            objectName: "mailReplyTop"
            Layout.fillWidth: true
            Layout.preferredHeight: replyTop.childrenRect.height
            visible: pane.readerState.inlineSession !== null
        }

        // The inline reply's editor, then the mails, in one scrolling
        // column.
        Flickable {
            id: mailList

            objectName: "mailReaderList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: mailColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: mailColumn

                width: mailList.width
                spacing: 12

                Item {
                    id: replyBottom

                    objectName: "mailReplyBottom"
                    width: mailColumn.width
                    height: replyBottom.childrenRect.height
                    visible: pane.readerState.inlineSession !== null
                }

                Repeater {
                    id: boxes

                    model: pane.readerState.mails
                    Rectangle {
                        id: box

                        // The mail's row (a QVariantMap).
                        required property var modelData
                        required property int index
                        readonly property bool newest: box.index === 0
                        readonly property bool full: box.newest
                                                     || pane.readerState.expandedMails.indexOf(box.modelData.id) >= 0
                        // How far an older mail has unfolded (0 folded, 1
                        // open).
                        property real unfold: box.full ? 1 : 0

                        objectName: "mailBox"
                        width: mailList.width
                        implicitHeight: boxContent.implicitHeight + 24
                        radius: 12
                        color: "transparent"
                        border.color: Theme.divider

                        Behavior on unfold {
                            NumberAnimation {
                                duration: 200
                                easing.type: Easing.InQuad
                            }
                        }

                        ColumnLayout {
                            id: boxContent

                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 12
                            spacing: 6

                            // An older mail's one-line tile; a tap unfolds
                            // or folds it.
                            ItemDelegate {
                                id: tile

                                objectName: "mailCollapsedTile"
                                visible: !box.newest
                                Layout.fillWidth: true
                                focusPolicy: Qt.TabFocus
                                Accessible.name: box.modelData.senderLabel
                                onClicked: pane.readerState.toggleExpanded(box.modelData.id)

                                FocusRing {
                                    gap: -2
                                    shown: tile.visualFocus
                                }
                                contentItem: RowLayout {
                                    spacing: 10
                                    MailAvatar {
                                        size: 30
                                        person: box.modelData.person
                                        ownAddress: pane.ownAddress
                                        contactFor: pane.contactFor
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Label {
                                            Layout.fillWidth: true
                                            text: Tr.mailFrom + " " + box.modelData.senderLabel
                                            maximumLineCount: 2
                                            wrapMode: Text.Wrap
                                            elide: Text.ElideRight
                                            color: Theme.onSurface
                                        }
                                        Label {
                                            objectName: "mailCollapsedPreview"
                                            Layout.fillWidth: true
                                            visible: !box.full
                                            text: box.modelData.preview
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            color: Theme.onSurfaceVariant
                                        }
                                    }
                                    // The tile itself is the keyboard's stop.
                                    MailIconButton {
                                        objectName: "mailExpandMail"
                                        focusPolicy: Qt.NoFocus
                                        glyph: "\u25be"
                                        rotation: box.unfold * 180
                                        tip: box.full ? Tr.collapse : Tr.expand
                                        onClicked: pane.readerState.toggleExpanded(box.modelData.id)
                                    }
                                }
                            }

                            // The mail in full; an older one unfolds and
                            // folds by its height.
                            Repeater {
                                model: box.full || box.unfold > 0 ? 1 : 0
                                MailMessageView {
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: box.unfold < 1 ? implicitHeight * box.unfold : -1
                                    clip: box.unfold < 1
                                    mail: box.modelData
                                    readerState: pane.readerState
                                    showIdentity: box.newest
                                    ownAddress: pane.ownAddress
                                    contactFor: pane.contactFor
                                    onContactCard: (address) => pane.contactCard(address)
                                    onCallRequested: (mailId) => pane.callRequested(mailId)
                                    onChatRequested: (address) => pane.chatRequested(address)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The inline reply: its halves are placed in the pinned slot and at
    // the head of the column.
    // (Made from its address, so that the composer's views are read when a
    // reply is first written rather than with the reading pane.)
    Repeater {
        model: pane.readerState.inlineSession ? 1 : 0
        Loader {
            width: 0
            height: 0
            Component.onCompleted: setSource("qrc:/Mervanta/Mail/composer/qml/MailComposer.qml", {
                session: pane.readerState.inlineSession,
                layout: MailComposerState.Inline,
                scrollView: mailList,
                topHost: replyTop,
                bottomHost: replyBottom
            })
            onLoaded: item.session = Qt.binding(() => pane.readerState.inlineSession)
        }
    }
}
