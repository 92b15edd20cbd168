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
// that expands on a tap. A reply being written in the conversation sits
// above the mails in the same column. Another conversation starts at the top with its
// older mails collapsed; a mail opened from its thread row is expanded and
// scrolled to once.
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
    // address => the contact object of that address, or null.
    property var contactFor: null
    // The older mails expanded in this conversation: mail id => true.
    property var expandedMails: ({})

    signal back()
    signal markUnread()
    signal conversationDetails()
    signal scrollTargetConsumed()
    signal contactCard(string address)
    signal callRequested(string mailId)
    signal chatRequested(string address)

    function expand(id: string) {
        const next = Object.assign({}, pane.expandedMails)
        next[id] = !next[id]
        pane.expandedMails = next
    }
    function scrollToMail(index: int) {
        const box = boxes.itemAt(index)
        if (box)
            mailList.contentY = Math.max(0, Math.min(box.y, mailList.contentHeight - mailList.height))
    }
    function consumeScrollTarget() {
        if (pane.scrollTarget === "")
            return
        const mails = pane.readerState.mails
        for (let i = 0; i < mails.length; ++i) {
            if (mails[i].id !== pane.scrollTarget)
                continue
            pane.scrollTargetConsumed()
            if (i > 0 && !pane.expandedMails[mails[i].id])
                pane.expand(mails[i].id)
            Qt.callLater(() => pane.scrollToMail(i))
            return
        }
    }

    objectName: "mailReadingPane"
    color: tinted ? PaneStyle.readingPaneSurface(AppThemes.current) : PaneStyle.paneSurface(AppThemes.current)
    clip: true

    Connections {
        target: pane.readerState
        function onViewKeyChanged() {
            pane.expandedMails = ({})
            mailList.contentY = 0
        }
        function onConversationChanged() {
            pane.consumeScrollTarget()
        }
        function onShowReplyRequested() {
            mailList.contentY = 0
        }
    }
    onScrollTargetChanged: consumeScrollTarget()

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
                objectName: "mailSecureConversation"
                flat: true
                text: "\ud83d\udd12 " + Tr.mailSecureConversation
                onClicked: pane.conversationDetails()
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

        // The inline reply, then the mails, in one scrolling column.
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

                Repeater {
                    model: pane.readerState.inlineSession ? 1 : 0
                    MailComposer {
                        width: mailColumn.width
                        session: pane.readerState.inlineSession
                        layout: MailComposerState.Inline
                        scrollView: mailList
                    }
                }

                Repeater {
                    id: boxes

                    model: pane.readerState.mails
                    Rectangle {
                        id: box

                        required property var modelData
                        required property int index
                        readonly property bool full: box.index === 0 || pane.expandedMails[box.modelData.id] === true

                        width: mailList.width
                        implicitHeight: boxContent.implicitHeight + 24
                        radius: 12
                        color: "transparent"
                        border.color: Theme.divider

                        ColumnLayout {
                            id: boxContent

                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 12
                            spacing: 6

                            // An older mail's one-line tile; a tap expands it.
                            ItemDelegate {
                                objectName: "mailCollapsedTile"
                                visible: box.index > 0
                                Layout.fillWidth: true
                                Accessible.name: box.modelData.senderLabel
                                onClicked: pane.expand(box.modelData.id)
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
                                }
                            }

                            Repeater {
                                model: box.full ? 1 : 0
                                MailMessageView {
                                    Layout.fillWidth: true
                                    mail: box.modelData
                                    readerState: pane.readerState
                                    showIdentity: box.index === 0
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
}
