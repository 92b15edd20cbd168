pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Mail

// One row of the message list (the list's delegate): a conversation, a
// mail of an expanded thread, or a draft. Its background is, in this
// order, the active surface when it is the open row, the unread surface,
// the list pane's or the plain pane's surface. A conversation row of a
// movable folder can be dragged: the drag carries `dragKeys` (the selection
// when the row is selected, else the row alone) under the key "mailRows",
// while the row stays in place faded and a small card follows the pointer.
// The mails of a thread unfold below it as it is expanded and fold away as
// it is collapsed: their height grows from nothing over 200 ms and shrinks
// back the same way. The list is one stop of the keyboard's: its current
// row has the focus (ringed), the arrow keys move it, Enter and Space do what
// a tap does and the menu key opens the row's menu; a screen reader presses
// the row as it would tap it. Of the row's own buttons only the current
// row's are stops of Tab.
MailRow {
    id: row

    required property int index
    required property string rowKind
    required property string rowKey
    required property string mailId
    required property string names
    required property string namesTooltip
    required property bool draftTag
    required property string subject
    required property string preview
    required property string time
    required property bool unread
    required property bool attachments
    required property int slot
    required property bool expanded
    required property bool selected
    required property bool highlighted
    // The avatar's person: {address, displayName, pictureSource}.
    required property var person

    required property MailMessageListState listState
    property bool tinted: true
    property string ownAddress: ""
    // address => the contact object of that address, or null.
    property var contactFor: null
    // The row keys a drag of this row carries.
    property list<string> dragKeys: []
    readonly property bool selecting: listState.selectionCount > 0
    readonly property bool draft: rowKind === "draft"
    readonly property bool threadMail: rowKind === "threadMail"
    // How far a thread's mail has unfolded (0 folded, 1 open).
    property real reveal: 1

    // The row menu of this conversation at a global position.
    signal rowMenuRequested(string key, point position)

    kind: MailRow.Kind.Mail
    contentHeight: rowContent.implicitHeight
    implicitHeight: Math.max(row.minimumHeight, row.contentHeight + 12) * row.reveal
    clip: row.reveal < 1
    hasMenu: rowKind === "conversation"
    opacity: dragHandler.active ? 0.4 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: row.draft ? row.subject : row.names + ", " + row.subject
    Accessible.selected: row.selected
    Accessible.onPressAction: row.tap()

    // The list's current row holds the list's focus.
    readonly property bool current: row.ListView.isCurrentItem
    focus: row.current

    function tap() {
        if (row.ListView.view)
            row.ListView.view.currentIndex = row.index
        row.listState.tap(row.index)
    }

    Keys.onReturnPressed: row.tap()
    Keys.onEnterPressed: row.tap()
    Keys.onSpacePressed: row.tap()
    Keys.onMenuPressed: row.menuRequested(row.centre())

    onTapped: row.tap()
    onAlternate: row.listState.press(row.index)
    onMenuRequested: (position) => {
        if (!row.listState.press(row.index))
            row.rowMenuRequested(row.rowKey, position)
    }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: -4
        anchors.bottomMargin: -8
        color: row.highlighted ? PaneStyle.activeSurface(AppThemes.current, true)
               : row.unread ? PaneStyle.unreadRowSurface(AppThemes.current)
               : row.tinted ? PaneStyle.listPaneSurface(AppThemes.current)
               : PaneStyle.paneSurface(AppThemes.current)
        Behavior on color { ColorAnimation { duration: 200 } }

        Rectangle {
            objectName: "mailRowBar"
            visible: row.highlighted
            width: 3
            height: parent.height
            color: Theme.primary
        }
        Rectangle {
            visible: row.draft
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.divider
        }
    }

    RowLayout {
        id: rowContent

        anchors.fill: parent
        anchors.leftMargin: row.threadMail ? 56 : 8
        anchors.rightMargin: 12
        spacing: 8

        // The expander's slot (thread rows only).
        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            visible: row.slot > 0
            Repeater {
                model: row.slot === 2 ? 1 : 0
                MailIconButton {
                    objectName: "mailExpandButton"
                    anchors.centerIn: parent
                    focusPolicy: row.current ? Qt.TabFocus : Qt.NoFocus
                    glyph: "\u25be"
                    rotation: row.expanded ? 180 : 0
                    tip: row.expanded ? Tr.collapse : Tr.expand
                    onClicked: row.listState.toggleExpanded(row.rowKey)
                    Behavior on rotation { NumberAnimation { duration: 200 } }
                }
            }
        }

        // The avatar, the draft icon, or the checkbox while selecting.
        Item {
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            Layout.alignment: Qt.AlignTop
            MailAvatar {
                visible: !row.selecting && !row.draft
                anchors.fill: parent
                size: 34
                person: row.person
                ownAddress: row.ownAddress
                contactFor: row.contactFor
            }
            Repeater {
                model: !row.selecting && row.draft ? 1 : 0
                Label {
                    anchors.centerIn: parent
                    text: "\u270e"
                    font.pixelSize: 22
                    color: Theme.onSurfaceVariant
                }
            }
            Repeater {
                model: row.selecting ? 1 : 0
                CheckBox {
                    objectName: "mailRowCheck"
                    anchors.centerIn: parent
                    checked: row.selected
                    focusPolicy: row.current ? Qt.TabFocus : Qt.NoFocus
                    Accessible.name: row.draft ? row.subject : row.names
                    onClicked: row.listState.toggleSelected(row.rowKey)
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "mailRowDraftTag"
                    visible: row.draftTag
                    text: Tr.mailDraftTag
                    color: Theme.error
                }
                Label {
                    id: namesLabel

                    objectName: "mailRowNames"
                    Layout.fillWidth: true
                    text: row.draft ? (row.subject !== "" ? row.subject : Tr.mailUntitledDraft) : row.names
                    font.weight: row.unread || row.draft ? Font.DemiBold : Font.Normal
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onSurface
                    ToolTip.visible: namesHover.hovered && !row.draft
                    ToolTip.text: row.namesTooltip
                    ToolTip.delay: 600
                    HoverHandler {
                        id: namesHover
                    }
                }
                Rectangle {
                    visible: row.unread
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.primary
                }
                Label {
                    objectName: "mailRowTime"
                    text: row.time
                    font.weight: row.unread ? Font.DemiBold : Font.Normal
                    color: row.unread ? Theme.primary : Theme.onSurfaceVariant
                }
            }
            Label {
                objectName: "mailRowSubject"
                Layout.fillWidth: true
                visible: !row.draft
                text: row.subject
                font.weight: row.unread ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "mailRowPreview"
                    Layout.fillWidth: true
                    text: row.draft && row.preview === "" ? Tr.mailNoMessageText : row.preview
                    elide: Text.ElideRight
                    wrapMode: row.draft ? Text.Wrap : Text.NoWrap
                    maximumLineCount: row.draft ? 2 : 1
                    color: Theme.onSurfaceVariant
                }
                // Made only for a row with attachments: its glyph comes
                // from the colour emoji font, costly to load and lay out.
                Repeater {
                    model: row.attachments ? 1 : 0
                    Label {
                        objectName: "mailRowAttachment"
                        text: "\ud83d\udcce"
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }

        // A draft's delete button.
        Repeater {
            model: row.draft ? 1 : 0
            MailIconButton {
                objectName: "mailDraftDelete"
                focusPolicy: row.current ? Qt.TabFocus : Qt.NoFocus
                iconName: "delete"
                tip: Tr.delete_
                onClicked: row.listState.deleteRequested(row.rowKey)
            }
        }
    }

    FocusRing {
        anchors.topMargin: -2
        anchors.bottomMargin: -6
        gap: -2
        shown: row.activeFocus
    }

    // The card that follows the pointer while the row is dragged.
    Rectangle {
        id: card

        objectName: "mailDragCard"
        visible: dragHandler.active
        width: Math.min(280, (cardText.count > 0 ? cardText.itemAt(0).implicitWidth : 0) + 44)
        height: 36
        radius: 8
        color: Theme.surface
        border.color: Theme.divider
        // The payload read by the folder rows that accept it.
        property list<string> keys: row.dragKeys
        Drag.keys: ["mailRows"]
        Drag.hotSpot.x: 12
        Drag.hotSpot.y: 18

        // The card's texts are made only while a drag shows them.
        Repeater {
            model: card.visible ? 1 : 0
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2709"
                color: Theme.onSurfaceVariant
            }
        }
        Repeater {
            id: cardText

            model: card.visible ? 1 : 0
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 32
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: row.dragKeys.length > 0 ? row.listState.dragText(row.dragKeys) : ""
                elide: Text.ElideRight
                color: Theme.onSurface
            }
        }
    }

    // A thread's mails unfold as the thread opens and fold away (the list
    // keeps the row until it has) as it closes; rows that scroll into view
    // or are reused come at full height.
    ListView.onAdd: {
        if (row.threadMail)
            unfoldAnimation.restart()
    }
    ListView.onRemove: {
        if (row.threadMail)
            foldAnimation.restart()
    }
    ListView.onReused: {
        unfoldAnimation.stop()
        foldAnimation.stop()
        row.reveal = 1
    }
    NumberAnimation {
        id: unfoldAnimation

        target: row
        property: "reveal"
        from: 0
        to: 1
        duration: 200
        easing.type: Easing.InQuad
    }
    SequentialAnimation {
        id: foldAnimation

        PropertyAction {
            target: row
            property: "ListView.delayRemove"
            value: true
        }
        NumberAnimation {
            target: row
            property: "reveal"
            to: 0
            duration: 200
            easing.type: Easing.InQuad
        }
        PropertyAction {
            target: row
            property: "ListView.delayRemove"
            value: false
        }
    }

    DragHandler {
        id: dragHandler

        enabled: row.rowKind === "conversation" && row.listState.movable
        target: card
        onActiveChanged: {
            if (active) {
                row.dragKeys = row.listState.dragKeys(row.index)
                card.Drag.active = true
            } else {
                // A release over a folder row that accepts the rows drops
                // them there.
                card.Drag.drop()
                card.x = card.y = 0
            }
        }
    }
}
