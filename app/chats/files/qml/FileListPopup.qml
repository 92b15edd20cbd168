pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Chats

// The staged files over the chat: the chat blurred behind, a card with the
// count, one row per file (its icon, name, the high-resolution switch for
// pictures and videos, and a remove button) and the Send button, or a busy
// line while the files go out. Tapping beside the card or the back arrow
// discards everything staged. Send is offered only while the conversation
// takes messages.
Item {
    id: popup

    required property ChatScreenState chat
    // The item drawn blurred behind the card.
    property Item backdrop: null

    readonly property ChatTexts l10n: ChatTexts {}
    readonly property bool dark: Theme.dark
    readonly property ChatStagedFiles files: chat.staged

    objectName: "fileListPopup"
    visible: files.count > 0

    BlurEffect {
        anchors.fill: parent
        source: popup.backdrop
        deviation: 2
        visible: popup.visible && popup.backdrop !== null
    }
    MouseArea {
        anchors.fill: parent
        onClicked: popup.chat.closeStaged()
    }

    Rectangle {
        id: card
        objectName: "fileListCard"
        anchors.centerIn: parent
        width: Math.min(popup.width - 32, 520)
        height: Math.min(popup.height - 32, column.implicitHeight + 24)
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)

        // Taps on the card stay on the card.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 12; y: 12
            width: card.width - 24
            spacing: 8

            Item {
                width: parent.width
                height: 48
                ToolButton {
                    id: back
                    objectName: "fileListBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2190"
                    Accessible.name: popup.l10n.back
                    ToolTip.visible: hovered
                    ToolTip.text: popup.l10n.back
                    onClicked: popup.chat.closeStaged()
                }
                Label {
                    objectName: "fileListTitle"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 2 * 48)
                    elide: Text.ElideRight
                    text: popup.l10n.sendFiles + " (" + popup.files.count + ")"
                    textFormat: Text.PlainText
                    font.bold: true
                    color: Theme.onSurface
                }
            }

            ListView {
                id: rows
                objectName: "stagedFileList"
                width: parent.width
                height: Math.min(contentHeight, popup.height - 32 - 24 - 48 - 40 - 24)
                clip: true
                model: popup.files
                delegate: Item {
                    id: fileRow
                    required property int index
                    required property string name
                    required property string icon
                    required property bool compressible
                    required property bool compress
                    width: ListView.view ? ListView.view.width : 0
                    height: 44

                    SvgIcon {
                        id: typeIcon
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        name: fileRow.icon
                        iconHeight: 25
                        iconWidth: 25
                    }
                    Label {
                        anchors.left: typeIcon.right
                        anchors.leftMargin: 12
                        anchors.right: hd.visible ? hd.left : remove.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: fileRow.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    // Full quality while bright; dimmed: compressed.
                    ToolButton {
                        id: hd
                        objectName: "stagedFileHd"
                        visible: fileRow.compressible
                        anchors.right: remove.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: "HD"
                        font.bold: true
                        opacity: fileRow.compress ? 0.38 : 1
                        Accessible.name: popup.files.hdText
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        onClicked: popup.files.setCompressAt(fileRow.index, !fileRow.compress)
                    }
                    ToolButton {
                        id: remove
                        objectName: "stagedFileRemove"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u2715"
                        Accessible.name: popup.files.removeText
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        onClicked: popup.files.removeFromPanel(fileRow.index)
                    }
                }
            }

            Row {
                visible: popup.chat.sendingStaged
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                height: 40
                BusyIndicator { width: 24; height: 24; running: popup.chat.sendingStaged; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: popup.files.anyCompressed ? popup.l10n.compressing : popup.l10n.processing
                    textFormat: Text.PlainText
                    font.bold: true
                    color: Theme.onSurface
                }
            }
            Button {
                objectName: "stagedFilesSend"
                visible: !popup.chat.sendingStaged
                enabled: popup.chat.sendAllowed
                width: parent.width
                height: 40
                text: popup.l10n.send.toUpperCase()
                Material.background: Theme.primary
                Material.foreground: Theme.onPrimary
                onClicked: popup.chat.sendStagedFromPanel()
            }
        }
    }
}
