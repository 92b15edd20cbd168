pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// One folder of the folder pane: the icon, the label (when labels show),
// the count from 1 and, for a named folder with labels, its options button.
// The shown folder is highlighted and drawn in the primary colour. The
// tooltip is the label with its count; a named folder's menu also opens on
// a secondary click or a long press. Conversations dragged from the list
// drop onto the folders they may move to.
ItemDelegate {
    id: row

    // The folder: {index, label, icon, count, named, shown, tooltip}.
    required property var modelData
    readonly property string label: modelData.label
    readonly property string iconName: modelData.icon
    readonly property int count: modelData.count
    readonly property bool named: modelData.named
    readonly property bool shown: modelData.shown
    readonly property string tooltip: modelData.tooltip
    property bool compact: false
    property bool labels: true
    readonly property color tint: row.shown ? Theme.primary : Theme.onSurface
    readonly property paneText labelText: PaneStyle.text(AppThemes.current, 14, undefined, undefined,
                                                         row.shown ? 600 : 400)
    readonly property paneText countText: PaneStyle.text(AppThemes.current, 12)

    // The workspace that decides which dragged rows the folder accepts.
    property MailWorkspaceState workspaceState: null
    // Dragged rows that the folder accepts hover over it.
    property bool dropHover: false

    signal picked()
    signal menuAsked(Item anchor, real x, real y)

    objectName: "folderRow_" + row.label
    height: 40
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: row.tooltip
    ToolTip.delay: 600
    // Tab reaches the folder and Enter or Space shows it (a delegate takes
    // no focus unless told).
    focusPolicy: Qt.TabFocus
    Accessible.name: row.tooltip
    onClicked: row.picked()
    onPressAndHold: if (row.named) row.menuAsked(row, row.width / 2, row.height / 2)

    background: Rectangle {
        color: row.shown || row.dropHover ? PaneStyle.activeSurface(AppThemes.current, true)
                         : (row.hovered ? PaneStyle.toolSurface(AppThemes.current) : "transparent")
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => {
            if (row.named)
                row.menuAsked(row, point.position.x, point.position.y)
        }
    }

    // Dragged conversations are moved here when the folder is one they may
    // go to.
    DropArea {
        anchors.fill: parent
        keys: ["mailRows"]
        onEntered: (drag) => {
            drag.accepted = row.workspaceState !== null && row.workspaceState.acceptsDrop(row.modelData.index)
            row.dropHover = drag.accepted
        }
        onExited: row.dropHover = false
        onDropped: (drop) => {
            row.dropHover = false
            if (row.workspaceState && drop.source)
                row.workspaceState.dropOn(row.modelData.index, drop.source.keys)
        }
    }

    // The row's own content; the delegate's text stays empty.
    Item {
        anchors.fill: parent
        anchors.leftMargin: row.leftPadding
        anchors.rightMargin: row.rightPadding
        MailIcon {
            id: folderIcon
            x: row.compact ? (parent.width - width) / 2 : 4
            anchors.verticalCenter: parent.verticalCenter
            name: row.iconName
            color: row.tint
        }
        Text {
            id: name
            objectName: "folderLabel"
            visible: !row.compact && row.labels
            anchors.left: folderIcon.right
            anchors.leftMargin: 12
            anchors.right: countLabel.left
            anchors.rightMargin: countLabel.visible ? 6 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.tint
            font.family: row.labelText.style.renderFamily
            font.weight: row.labelText.style.renderWeight
            font.pixelSize: row.labelText.style.pixelSize
        }
        Text {
            id: countLabel
            objectName: "folderCount"
            visible: !row.compact && row.count >= 1
            anchors.right: options.visible ? options.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            // Its own width, no binding: without a count the text is empty
            // and takes no room (a width bound to the implicit width looped
            // when the count went as the last unread mail was read).
            text: row.count >= 1 && !row.compact ? String(row.count) : ""
            textFormat: Text.PlainText
            color: row.shown ? Theme.primary : PaneStyle.secondaryText(AppThemes.current)
            font.family: row.countText.style.renderFamily
            font.pixelSize: row.countText.style.pixelSize
        }
        MailWorkspaceButton {
            id: options
            objectName: "folderOptions"
            visible: row.named && row.labels && !row.compact
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? 28 : 0
            height: 28
            iconName: "more_vert"
            tip: Tr.mailFolderOptions
            onClicked: row.menuAsked(options, 0, options.height)
        }
    }
}
