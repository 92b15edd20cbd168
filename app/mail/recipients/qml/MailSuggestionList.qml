pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The recipient suggestions under an address field, on a raised surface:
// one dense entry each with an avatar, a title ("You" for the user's own
// address, else the nickname or name) and a second line (the alias, or
// "Group"). The entry the keyboard highlights is shown selected; a tap
// chooses it. Entries take no focus, so the field keeps it.
Rectangle {
    id: list

    // Rows of MailRecipientFieldState.suggestions.
    property var suggestions: []
    property int highlighted: 0
    // The room below the field.
    property real available: 280
    readonly property real listHeight: MailRecipientGeometry.listHeight(entries.contentHeight, list.available)

    signal chosen(int index)

    objectName: "mailSuggestionList"
    implicitHeight: list.listHeight
    color: Theme.surface
    radius: 4
    border.width: 1
    border.color: PaneStyle.border(AppThemes.current)

    ListView {
        id: entries
        anchors.fill: parent
        clip: true
        interactive: entries.contentHeight > entries.height
        model: list.suggestions
        currentIndex: list.highlighted
        delegate: ItemDelegate {
            id: entry
            // The suggestion's row (a QVariantMap).
            required property var modelData
            required property int index
            readonly property string title: entry.modelData.own ? Tr.you : entry.modelData.title
            readonly property string subtitle: entry.modelData.group ? Tr.group : entry.modelData.alias

            objectName: "mailSuggestion"
            width: ListView.view.width
            height: 48
            focusPolicy: Qt.NoFocus
            highlighted: entry.index === list.highlighted
            Accessible.name: entry.title + ", " + entry.subtitle
            background: Rectangle {
                color: entry.highlighted ? PaneStyle.activeSurface(AppThemes.current, true)
                                         : entry.hovered ? Theme.hover : "transparent"
            }
            contentItem: Row {
                spacing: 12
                MailAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 30
                    person: ({ address: entry.modelData.alias, displayName: entry.modelData.display })
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: entry.availableWidth - 42
                    Label {
                        width: parent.width
                        text: entry.title
                        color: Theme.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                    }
                    Label {
                        width: parent.width
                        text: entry.subtitle
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                    }
                }
            }
            onClicked: list.chosen(entry.index)
        }
    }
}
