pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The folder pane: in the drawer a "New mail" button first; unless compact
// the "MAIL" header; one row per folder (icon, label, count, and for a named
// folder its options), the "New folder" row and, unless compact, the
// favourites. Less than 400 high, the rows scroll with the pane.
Item {
    id: pane

    required property MailWorkspaceState workspaceState
    property bool compact: false
    property bool labels: true
    property bool inDrawer: false
    readonly property color secondary: PaneStyle.secondaryText(AppThemes.current)
    readonly property paneText labelText: PaneStyle.text(AppThemes.current, 14)
    readonly property paneText countText: PaneStyle.text(AppThemes.current, 12)

    signal newMail()
    signal newFolder()
    signal folderMenu(string name, Item anchor, real x, real y)
    // A favourite contact's card: the row of the strip's list.
    signal favorite(MailFavoritesModel favorites, int row)

    Flickable {
        id: scroller
        objectName: "folderPaneScroller"
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: scroller.width
            topPadding: pane.compact ? 4 : 12
            bottomPadding: 12

            Repeater {
                model: pane.inDrawer ? 1 : 0
                Item {
                    width: column.width
                    height: 56
                    Button {
                        objectName: "drawerNewMail"
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        highlighted: true
                        text: Tr.mailNew
                        icon.source: Assets.tinted("qrc:/mail/workspace/icons/edit.svg", Theme.onPrimary)
                        onClicked: pane.newMail()
                    }
                }
            }
            Repeater {
                model: pane.compact ? 0 : 1
                Text {
                    objectName: "folderHeader"
                    x: 16
                    height: 32
                    verticalAlignment: Text.AlignVCenter
                    text: Tr.mail.toUpperCase()
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    color: pane.secondary
                }
            }
            Repeater {
                objectName: "folderRows"
                model: pane.workspaceState.folderRows
                delegate: MailFolderRow {
                    id: folderRow
                    width: column.width
                    compact: pane.compact
                    labels: pane.labels
                    workspaceState: pane.workspaceState
                    onPicked: pane.workspaceState.pickFolder(folderRow.modelData.index)
                    onMenuAsked: (anchor, x, y) => pane.folderMenu(folderRow.label, anchor, x, y)
                }
            }
            ItemDelegate {
                id: newFolderRow
                objectName: "newFolderRow"
                width: column.width
                height: 40
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: Tr.mailNewFolder
                ToolTip.delay: 600
                Accessible.name: Tr.mailNewFolder
                onClicked: pane.newFolder()
                contentItem: Row {
                    spacing: 12
                    leftPadding: pane.compact ? (newFolderRow.width - 20) / 2 - newFolderRow.leftPadding : 4
                    MailIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "create_new_folder"
                        color: pane.secondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !pane.compact && pane.labels
                        text: Tr.mailNewFolder
                        textFormat: Text.PlainText
                        color: pane.secondary
                        font.family: pane.labelText.style.renderFamily
                        font.pixelSize: pane.labelText.style.pixelSize
                    }
                }
            }
            Repeater {
                model: pane.compact ? 0 : 1
                MailFavorites {
                    id: favoritesStrip
                    width: column.width
                    onOpened: (row) => pane.favorite(favoritesStrip.favorites, row)
                }
            }
        }
    }
}
