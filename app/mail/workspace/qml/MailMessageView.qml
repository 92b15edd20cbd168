pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Mail

// The full view of one mail in the reading pane: its actions (reply, reply
// all when the reply would reach more than one person, forward, call and
// chat where they apply), the sender with the time, the header fields with
// the delivery marks of the user's own mail, the attachments and the body,
// drawn by the mail editor's read-only body view once the store has the
// mail's content.
ColumnLayout {
    id: view

    // One mail as the reader state gives it (see MailReaderState.mails).
    required property var mail
    required property MailReaderState readerState
    property bool showIdentity: true
    property string ownAddress: ""
    // address => the contact object of that address, or null.
    property var contactFor: null
    // Side by side needs 520 pixels and text scaled up to about 1.33.
    readonly property bool sideBySide: width >= 520 && (EngineContext.appState ? EngineContext.appState.textScale : 1) * 15 <= 20

    signal contactCard(string address)
    signal callRequested(string mailId)
    signal chatRequested(string address)

    function markText(mark: string): string {
        return mark === "delivered" ? " \u2713\u2713" : mark === "sent" ? " \u2713" : mark === "pending" ? " \u25cb" : ""
    }

    objectName: "mailMessageView"
    spacing: 8

    // Opens, exports and drags out the attachments and inline images.
    MailAttachmentsState {
        id: attachmentFiles
    }

    Rectangle {
        visible: !view.showIdentity
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.divider
    }

    GridLayout {
        Layout.fillWidth: true
        columns: view.sideBySide ? 2 : 1
        columnSpacing: 8
        rowSpacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            MailAvatar {
                visible: view.showIdentity
                size: 38
                person: view.mail.person
                ownAddress: view.ownAddress
                contactFor: view.contactFor
                TapHandler {
                    enabled: !view.mail.own
                    onTapped: view.contactCard(view.mail.senderAddress)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "mailSenderLabel"
                    Layout.fillWidth: true
                    text: view.mail.senderLabel
                    font.weight: Font.DemiBold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    TapHandler {
                        enabled: !view.mail.own
                        onTapped: view.contactCard(view.mail.senderAddress)
                    }
                    HoverHandler {
                        cursorShape: view.mail.own ? Qt.ArrowCursor : Qt.PointingHandCursor
                    }
                }
                Label {
                    objectName: "mailTime"
                    text: view.mail.time
                    color: Theme.onSurfaceVariant
                }
            }
        }

        // Laid out from the left in the order Tab takes them, the whole row
        // at the right edge.
        Flow {
            objectName: "mailActions"
            Layout.alignment: Qt.AlignRight | Qt.AlignTop
            spacing: 0

            MailIconButton {
                objectName: "mailReply"
                glyph: "\u21b6"
                tip: Tr.reply
                onClicked: view.readerState.reply(view.mail.id)
            }
            MailIconButton {
                objectName: "mailReplyAll"
                visible: view.mail.replyAll
                glyph: "\u21b6\u21b6"
                tip: Tr.mailReplyAll
                onClicked: view.readerState.replyAll(view.mail.id)
            }
            MailIconButton {
                objectName: "mailForward"
                iconName: "arrow_forward"
                tip: Tr.forward
                onClicked: view.readerState.forward(view.mail.id)
            }
            MailIconButton {
                objectName: "mailCall"
                visible: view.mail.call
                iconName: "phone"
                tip: Tr.call
                onClicked: view.callRequested(view.mail.id)
            }
            MailIconButton {
                objectName: "mailChatWithSender"
                visible: view.mail.chat
                iconName: "chat_bubble"
                tip: Tr.mailChatWithSender
                onClicked: view.chatRequested(view.mail.senderAddress)
            }
        }
    }

    // The header fields: To, Cc and (on the user's own mail) Bcc.
    GridLayout {
        objectName: "mailHeaderFields"
        Layout.fillWidth: true
        visible: view.mail.fields.length > 0
        columns: 2
        columnSpacing: 8
        rowSpacing: 2
        Repeater {
            model: view.mail.fields
            delegate: Label {
                // A header field's row: {name, spans} (a QVariantMap).
                required property var modelData
                required property int index

                Layout.row: index
                Layout.column: 0
                Layout.alignment: Qt.AlignTop
                text: modelData.name
                color: Theme.onSurfaceVariant
            }
        }
        Repeater {
            model: view.mail.fields
            delegate: Label {
                // A header field's row: {name, spans} (a QVariantMap).
                required property var modelData
                required property int index

                objectName: "mailField" + index
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.onSurface
                text: {
                    const parts = []
                    for (const span of modelData.spans)
                        parts.push(span.address + view.markText(span.mark))
                    return parts.join(", ")
                }
            }
        }
    }
    Rectangle {
        visible: view.mail.fields.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.divider
    }

    // Attachments, then the export-all button.
    Flow {
        objectName: "mailAttachments"
        Layout.fillWidth: true
        visible: view.mail.attachments.length > 0
        spacing: 8
        Repeater {
            model: view.mail.attachments
            delegate: ItemDelegate {
                id: tile

                // {name, size, image, attachment}.
                required property var modelData

                objectName: "mailAttachmentTile"
                width: Math.min(360, view.width)
                // A stop of Tab; a tap leaves the focus where it was.
                focusPolicy: Qt.TabFocus
                text: (modelData.image ? "\ud83d\uddbc " : "\ud83d\udcc4 ") + modelData.name + "  " + modelData.size
                Accessible.name: modelData.name
                onClicked: attachmentFiles.open(tile.modelData.attachment)

                FocusRing {
                    gap: -2
                    shown: tile.visualFocus
                }

                // Dragged out of the window as a file.
                DragHandler {
                    id: tileDrag

                    target: null
                    onActiveChanged: if (tileDrag.active) attachmentFiles.dragOut(tile, tile.modelData.attachment)
                }
            }
        }
        Button {
            id: exportAll

            objectName: "mailExportAll"
            flat: true
            text: Tr.mailExportAllAttachments

            FocusRing {
                parent: exportAll.background
                shown: exportAll.visualFocus
            }
            onClicked: {
                const all = []
                for (const row of view.mail.attachments)
                    all.push(row.attachment)
                attachmentFiles.exportAll(all)
            }
        }
    }

    // The body: a small progress indicator until the content is cached.
    BusyIndicator {
        objectName: "mailBodyLoading"
        visible: view.mail.state === "loading"
        running: visible
        Layout.preferredWidth: 24
        Layout.preferredHeight: 24
    }
    Label {
        objectName: "mailBodyUnavailable"
        visible: view.mail.state === "failed"
        text: Tr.mailMessageUnavailable
        color: Theme.error
    }
    Repeater {
        model: view.mail.state === "ready" ? 1 : 0
        MailRichBodyView {
            Layout.fillWidth: true
            body: view.mail.body
            format: view.mail.format
            onInlineImageTapped: (source) => attachmentFiles.openInlineImage(source)
            onInlineImageDragged: (item, source) => attachmentFiles.dragInlineImage(item, source)
        }
    }
}
