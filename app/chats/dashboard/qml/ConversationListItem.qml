import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Chats

// One row of the conversations dashboard: the avatar (a check mark while
// selected), the title and the preview of the last item, the time, the muted
// mark and the pill of unread messages and missed calls. Everything comes
// from the list's roles and the row's ConversationRow; clicks go to the
// dashboard's state, which knows the row by its index in the whole list
// (`sourceRow`): the view lays out only the shown rows. A row the search or
// the deleted set exclude takes no height; one whose contact has not
// arrived is an empty 56-pixel row.
Item {
    id: item

    required property int sourceRow
    required property string uid
    required property ConversationRow row
    required property bool shown
    required property bool placeholder
    required property string preview
    required property string time
    required property string unreadText
    required property string missedText
    required property bool selected
    required property bool open
    required property ConversationsDashboardState dashboardState
    readonly property bool dark: Theme.dark
    readonly property bool filled: item.shown && !item.placeholder && item.row !== null
    readonly property bool muted: item.row !== null && item.row.muted
    readonly property bool counted: item.unreadText !== "" || item.missedText !== ""
    readonly property textStyle titleStyle: Theme.linkButtonMediumStrong
    readonly property textStyle subtitleStyle: Theme.linkButtonSmallRegular
    readonly property textStyle timeStyle: Theme.navBarText

    objectName: "conversationRow_" + uid
    visible: shown
    implicitHeight: !shown ? 0 : placeholder ? 56 : Math.max(72, content.implicitHeight + 16)
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: item.filled ? item.row.title : ""
    // The last message and its time, as the row shows them under and beside
    // the title.
    Accessible.description: item.preview !== "" && item.time !== "" ? item.preview + ", " + item.time
                                                                    : item.preview + item.time
    Accessible.ignored: !item.filled
    Accessible.onPressAction: item.dashboardState.tap(item.sourceRow)
    // A control of the keyboard's too: Tab reaches each row, Enter and Space
    // open it, the arrow keys move to the row above and below.
    activeFocusOnTab: item.filled
    Keys.onReturnPressed: item.dashboardState.tap(item.sourceRow)
    Keys.onEnterPressed: item.dashboardState.tap(item.sourceRow)
    Keys.onSpacePressed: item.dashboardState.tap(item.sourceRow)
    Keys.onUpPressed: item.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    Keys.onDownPressed: item.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

    SpringLoadArea {
        anchors.fill: parent
        visible: item.filled
        contactUid: item.uid
        contactName: item.row ? item.row.display : ""

        Rectangle {
            objectName: "rowHighlight"
            anchors.fill: parent
            visible: item.selected || item.open
            color: Theme.primary
            opacity: item.dark ? 0.3 : 0.7
        }
        Rectangle {
            objectName: "rowFocusRing"
            anchors.fill: parent
            anchors.margins: 2
            visible: item.activeFocus
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
        }

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            Item {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                SelectedAvatar {
                    anchors.fill: parent
                    visible: item.selected
                }
                ContactAvatar {
                    anchors.fill: parent
                    visible: !item.selected
                    contact: item.row
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "rowTitle"
                    Layout.fillWidth: true
                    text: item.row ? item.row.title : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onSurface
                    font.family: item.titleStyle ? item.titleStyle.renderFamily : font.family
                    font.weight: item.titleStyle ? item.titleStyle.renderWeight : Font.Bold
                    font.pixelSize: item.titleStyle ? item.titleStyle.pixelSize : 16
                }
                Text {
                    objectName: "rowPreview"
                    Layout.fillWidth: true
                    text: item.preview
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    lineHeight: 1.2
                    color: Theme.onSurfaceVariant
                    font.family: item.subtitleStyle ? item.subtitleStyle.renderFamily : font.family
                    font.pixelSize: item.subtitleStyle ? item.subtitleStyle.pixelSize : 14
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                spacing: 6
                Text {
                    objectName: "rowTime"
                    Layout.alignment: Qt.AlignRight
                    text: item.time
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onSurfaceVariant
                    font.family: item.timeStyle ? item.timeStyle.renderFamily : font.family
                    font.pixelSize: item.timeStyle ? item.timeStyle.pixelSize : 10
                }
                Row {
                    Layout.alignment: Qt.AlignRight
                    visible: item.muted || item.counted
                    spacing: item.muted && item.counted ? 4 : 0
                    WidgetIcon {
                        objectName: "mutedIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: item.muted
                        name: "volume_off"
                        size: 14
                        color: Theme.onSurfaceVariant
                    }
                    NotificationPill {
                        unreadText: item.unreadText
                        missedText: item.missedText
                    }
                }
            }
        }

        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: item.dashboardState.tap(item.sourceRow)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: item.dashboardState.secondaryTap(item.sourceRow)
        }
    }
}
