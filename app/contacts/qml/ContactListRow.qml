import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// One contact row: check box when picking, avatar, title (nickname or
// display name) and main alias. Reads its contact when it is built; a
// 56-pixel box until it arrives; nothing when it does not match the search.
ItemDelegate {
    id: row

    property alias list: rowState.list
    property alias index: rowState.index
    property alias dashboard: rowState.dashboard
    readonly property alias rowState: rowState
    objectName: "contactRow_" + rowState.uid
    height: rowState.rowHeight < 0 ? implicitHeight : rowState.rowHeight
    implicitHeight: 64
    visible: height > 0 && rowState.loaded
    highlighted: rowState.highlighted
    Accessible.name: rowState.title

    ContactRowState {
        id: rowState
    }

    onClicked: rowState.tap()
    // The arrow keys move to the row above and below.
    Keys.onUpPressed: row.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    Keys.onDownPressed: row.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: rowState.secondaryClick()
    }

    contentItem: Row {
        spacing: 12
        leftPadding: 8

        ContactListCheckBox {
            anchors.verticalCenter: parent.verticalCenter
            visible: rowState.dashboard !== null && rowState.dashboard.picking
            value: rowState.ticked
            onChangeRequested: wanted => rowState.setSelected(wanted)
            Accessible.name: rowState.title
        }

        ContactAvatarView {
            anchors.verticalCenter: parent.verticalCenter
            name: rowState.title
            radius: 20
            isGroup: rowState.isGroup
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 120

            Label {
                width: parent.width
                text: rowState.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: rowState.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                opacity: 0.7
                color: Theme.onSurface
            }
        }
    }
}
