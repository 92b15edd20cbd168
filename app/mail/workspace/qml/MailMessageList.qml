pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Mail

// The message list pane: the search field, the folder's title with the
// sort and folder-actions menus, the selection bar or the filter chips,
// then the folder's rows in a lazy list (conversation rows, the mails of
// expanded threads, or draft rows in Drafts) or its empty state. The rows'
// commands (read state, move, delete, restore) and the row menu are the
// workspace's: they arrive as `command` and `menuRequested`.
Rectangle {
    id: pane

    required property MailMessageListState listState
    // The list-pane surface beside the reader (else the plain pane's).
    property bool tinted: true
    // The user's own address and the contact lookup for the avatars.
    property string ownAddress: ""
    // address => the contact object of that address, or null: the list
    // state's contact of the address by default.
    property var contactFor: pane.avatarContactOf
    readonly property string folderTitle: pane.listState.folderLabelKey !== ""
                                          ? Tr[pane.listState.folderLabelKey] : pane.listState.folderName
    readonly property color rowSurface: tinted ? PaneStyle.listPaneSurface(AppThemes.current)
                                               : PaneStyle.paneSurface(AppThemes.current)

    // The registered contact of an address, whose avatar shows with its
    // shield; null for the user's own address and an unknown one.
    function avatarContactOf(address) {
        return pane.listState.avatarContact(address)
    }

    // A command of the selection bar on the selected conversations:
    // "delete", "restore", "archive", "move", "read" or "unread"; `at` is
    // the button's global position for the move menu.
    signal command(string name, point at)
    // The row menu of a conversation row at a global position.
    signal menuRequested(string key, point position)

    objectName: "mailMessageList"
    color: rowSurface
    clip: true

    // A menu made the first time it opens (most visits open none), then
    // kept while the list lives.
    component LazyMenu: QtObject {
        id: lazy
        default property Component make
        property PaneMenu made: null
        // Opens the menu below `button`, made now if it was not yet.
        function popup(button: Item) {
            if (lazy.made === null)
                lazy.made = lazy.make.createObject(button) as PaneMenu
            lazy.made.popup(button, 0, button.height)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DashboardSearchBar {
            objectName: "mailListSearch"
            Layout.fillWidth: true
            Layout.margins: 8
            hint: Tr.mailSearchFolder(pane.folderTitle)
            text: pane.listState.searchText
            onTextEdited: (text) => pane.listState.searchText = text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 4

            Label {
                objectName: "mailListTitle"
                Layout.fillWidth: true
                text: pane.folderTitle
                font.pixelSize: 20
                font.weight: Font.DemiBold
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: Theme.onSurface
            }
            MailIconButton {
                id: sortButton

                objectName: "mailSortButton"
                visible: !pane.listState.drafts
                glyph: "\u21c5"
                tip: Tr.mailSortBy(Tr[pane.listState.sortLabelKey(pane.listState.sortKey)])
                onClicked: lazySortMenu.popup(sortButton)

                LazyMenu {
                    id: lazySortMenu

                    PaneMenu {
                        objectName: "mailSortMenu"
                        Repeater {
                            model: 4
                            PaneMenuItem {
                                required property int index

                                text: Tr[pane.listState.sortLabelKey(index)]
                                checkable: true
                                checked: pane.listState.sortKey === index
                                onTriggered: pane.listState.chooseSort(index)
                            }
                        }
                        MenuSeparator {}
                        PaneMenuItem {
                            objectName: "mailSortAscending"
                            text: Tr[pane.listState.orderLabelKey(pane.listState.sortKey, true)]
                            checkable: true
                            checked: pane.listState.sortAscending
                            onTriggered: pane.listState.chooseAscending(true)
                        }
                        PaneMenuItem {
                            objectName: "mailSortDescending"
                            text: Tr[pane.listState.orderLabelKey(pane.listState.sortKey, false)]
                            checkable: true
                            checked: !pane.listState.sortAscending
                            onTriggered: pane.listState.chooseAscending(false)
                        }
                    }
                }
            }
            MailIconButton {
                id: actionsButton

                objectName: "mailFolderActions"
                visible: !pane.listState.drafts
                iconName: "more_vert"
                tip: Tr.mailFolderActions
                onClicked: lazyActionsMenu.popup(actionsButton)

                LazyMenu {
                    id: lazyActionsMenu

                    PaneMenu {
                        objectName: "mailActionsMenu"
                        PaneMenuItem {
                            objectName: "mailSelectAllNone"
                            text: Tr.mailSelectAllNone
                            onTriggered: pane.listState.selectAllNone()
                        }
                    }
                }
            }
        }

        // The selection bar while rows are selected.
        RowLayout {
            objectName: "mailSelectionBar"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            visible: pane.listState.selectionCount > 0
            spacing: 0

            Label {
                objectName: "mailSelectedCount"
                Layout.fillWidth: true
                text: Tr.mailSelectedCount(pane.listState.selectionCount)
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            MailIconButton {
                objectName: "mailSelectionDelete"
                visible: !pane.listState.outbox
                iconName: "delete"
                tip: pane.listState.trash ? Tr.mailDeletePermanently : Tr.delete_
                onClicked: pane.command("delete", mapToGlobal(0, height))
            }
            MailIconButton {
                objectName: "mailSelectionRestore"
                visible: pane.listState.trash
                glyph: "\u21a9"
                tip: Tr.mailRestore
                onClicked: pane.command("restore", mapToGlobal(0, height))
            }
            MailIconButton {
                objectName: "mailSelectionArchive"
                visible: pane.listState.archivable
                glyph: "\u25a4"
                tip: Tr.mailArchive
                onClicked: pane.command("archive", mapToGlobal(0, height))
            }
            MailIconButton {
                objectName: "mailSelectionMove"
                visible: pane.listState.movable
                glyph: "\u2192"
                tip: Tr.mailMoveTo
                onClicked: pane.command("move", mapToGlobal(0, height))
            }
            MailIconButton {
                objectName: "mailSelectionReadState"
                visible: !pane.listState.drafts
                iconName: "mark_chat_read"
                tip: pane.listState.selectionUnread ? Tr.mailMarkRead : Tr.mailMarkUnread
                onClicked: pane.command(pane.listState.selectionUnread ? "read" : "unread", mapToGlobal(0, height))
            }
            MailIconButton {
                objectName: "mailClearSelection"
                iconName: "close"
                tip: Tr.mailClearSelection
                onClicked: pane.listState.clearSelection()
            }
        }

        // The filter chips, outside Drafts and while nothing is selected.
        RowLayout {
            objectName: "mailFilterChips"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            visible: pane.listState.selectionCount === 0 && !pane.listState.drafts
            spacing: 8

            Button {
                objectName: "mailAttachmentsChip"
                flat: true
                checkable: true
                checked: pane.listState.attachmentsOnly
                text: Tr.mailSortAttachments
                onToggled: pane.listState.attachmentsOnly = checked
            }
            Button {
                id: rangeChip

                objectName: "mailRangeChip"
                flat: true
                highlighted: pane.listState.dateRange >= 0
                text: Tr[pane.listState.dateRangeLabelKey] + " \u25be"
                ToolTip.visible: hovered
                ToolTip.text: Tr.mailSortDate
                ToolTip.delay: 600
                onClicked: lazyRangeMenu.popup(rangeChip)

                LazyMenu {
                    id: lazyRangeMenu

                    PaneMenu {
                        objectName: "mailRangeMenu"
                        Repeater {
                            model: 8
                            PaneMenuItem {
                                required property int index

                                text: Tr[pane.listState.rangeLabelKey(index)]
                                checkable: true
                                // The menu's items can outlive a list that a
                                // change of layout replaced.
                                checked: pane ? pane.listState.dateRange === index : false
                                onTriggered: pane.listState.chooseRange(index)
                            }
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "mailListLoading"
                anchors.centerIn: parent
                running: visible
                visible: pane.listState.loading
            }

            Column {
                objectName: "mailListEmpty"
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 6
                visible: pane.listState.empty && !pane.listState.loading
                readonly property bool searching: pane.listState.searchText !== ""

                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: pane.listState.drafts ? "\u270e" : "\u2709"
                    font.pixelSize: 40
                    color: Theme.onSurfaceVariant
                }
                Label {
                    objectName: "mailListEmptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                    text: parent.searching ? Tr.mailNoMatches
                                           : (pane.listState.drafts ? Tr.mailNoDrafts : Tr.mailAllClear)
                }
                Label {
                    objectName: "mailListEmptyText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.onSurfaceVariant
                    text: parent.searching ? Tr.mailNoMatchesDescription
                                           : (pane.listState.drafts ? Tr.mailNoDraftsDescription
                                                                    : Tr.mailAllClearDescription)
                }
            }

            // One row is made out of sight, between frames, as the list is
            // made (while its folder's list is being read) and kept hidden:
            // the list's first rows then find the row's views compiled and
            // their fonts loaded, which would otherwise be paid after the
            // list arrives, the first time in the program.
            Item {
                id: rowAheadHolder

                visible: false
            }
            Instantiator {
                objectName: "mailRowAhead"
                asynchronous: true
                onObjectAdded: (index, object) => object.parent = rowAheadHolder
                delegate: MailListRow {
                    width: list.width
                    index: -1
                    rowKind: "conversation"
                    rowKey: ""
                    mailId: ""
                    names: "Aa"
                    namesTooltip: ""
                    draftTag: false
                    subject: "Aa"
                    preview: "Aa"
                    time: "00:00"
                    unread: true
                    attachments: false
                    slot: 2
                    expanded: false
                    selected: false
                    highlighted: false
                    person: ({ address: "", displayName: "Aa", pictureSource: "" })
                    listState: pane.listState
                    tinted: pane.tinted
                    ownAddress: pane.ownAddress
                    contactFor: pane.contactFor
                }
            }

            ListView {
                id: list

                objectName: "mailListView"
                anchors.fill: parent
                clip: true
                // One stop of Tab; the arrow keys move through the rows.
                activeFocusOnTab: list.count > 0
                keyNavigationEnabled: true
                model: pane.listState.model
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                // Rows beyond the shown ones (Qt's cache buffer of 320 px)
                // are made between frames: while the list is empty the
                // buffer is off, so rows arriving make only those shown
                // before the next frame; a frame that laid them out turns
                // the buffer on again.
                property bool bufferOn: false
                cacheBuffer: bufferOn ? 320 : 0
                onCountChanged: if (list.count === 0) list.bufferOn = false
                ScrollBar.vertical: ScrollBar {}

                Connections {
                    target: list.Window.window
                    enabled: !list.bufferOn && list.count > 0
                    function onAfterAnimating() { list.bufferOn = true }
                }

                delegate: MailListRow {
                    width: list.width
                    listState: pane.listState
                    tinted: pane.tinted
                    ownAddress: pane.ownAddress
                    contactFor: pane.contactFor
                    onRowMenuRequested: (key, position) => pane.menuRequested(key, position)
                }
            }
        }
    }
}
