import QtQuick
import QtQuick.Controls
import Mervanta

// The quotation of an answered message: an accent bar, the author, a
// preview of one or two lines with a kind icon. In a bubble a click jumps to
// the quoted message; in the input bar a close button drops the reply.
Item {
    id: capsule

    property bool outgoing: false
    property bool neutral: false
    property int previewLines: 1
    // The quoted item: its author (empty: "You" for own messages, else
    // "Contact" until the name arrives), kind (ChatRow kind number) and text.
    property bool quotedOutgoing: false
    property string author: ""
    property int kind: 1
    property string preview: ""
    property bool clickable: false
    property bool closable: false
    signal clicked()
    signal closed()
    readonly property bool dark: Theme.dark
    readonly property color base: neutral ? Theme.onSurface
                                : outgoing ? (dark ? Theme.onPrimary : "black") : (dark ? Theme.onSurface : "white")
    // Kinds: 1 text, 2 deleted, 3 key notice, 4 attachment, 5 contact card,
    // 6 group event, 7 call record.
    readonly property string previewText: kind === 1 ? preview
                                        : kind === 2 ? Tr.messageDeleted
                                        : kind === 5 ? preview
                                        : kind === 7 ? (preview === "video" ? Tr.videoCallLC : Tr.callLC)
                                        : kind === 4 ? (preview === "image" ? Tr.photo : preview === "voiceNote" ? Tr.audio : Tr.file)
                                        : ""

    function tint(a) { return Qt.rgba(base.r, base.g, base.b, a / 255) }

    implicitHeight: column.implicitHeight + 10
    implicitWidth: Math.min(column.implicitWidth + 19 + (closable ? 40 : 0), 10000)

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: capsule.tint(26)
    }
    Rectangle {
        width: 6; height: parent.height
        radius: 6
        color: Theme.primary
        Rectangle { x: 3; width: 3; height: parent.height; color: capsule.tint(26) }
    }
    Column {
        id: column
        anchors.left: parent.left
        anchors.leftMargin: 11
        anchors.right: closeButton.visible ? closeButton.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            objectName: "replyAuthor"
            width: parent.width
            text: capsule.quotedOutgoing ? Tr.you
                  : capsule.author !== "" ? capsule.author : Tr.contact
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.h6Regular.renderFamily
            font.pixelSize: Theme.h6Regular.pixelSize
            font.bold: true
            color: Theme.primary
        }
        Label {
            objectName: "replyPreview"
            width: parent.width
            text: capsule.previewText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: capsule.previewLines
            wrapMode: capsule.previewLines > 1 ? Text.Wrap : Text.NoWrap
            font.family: Theme.h6Regular.renderFamily
            font.pixelSize: Theme.h6Regular.pixelSize
            color: capsule.tint(192)
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: capsule.clickable
        visible: capsule.clickable
        cursorShape: Qt.PointingHandCursor
        onClicked: capsule.clicked()
    }
    ToolButton {
        id: closeButton
        visible: capsule.closable
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 32; height: 32
        padding: 0
        icon.source: "qrc:/widgets/icons/close.svg"
        icon.width: 18; icon.height: 18
        icon.color: capsule.tint(192)
        ToolTip.text: qsTranslate("QPlatformTheme", "Close")
        ToolTip.visible: hovered
        Accessible.name: ToolTip.text
        onClicked: capsule.closed()
    }
}
