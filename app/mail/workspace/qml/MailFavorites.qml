pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The favourite contacts at the foot of the folder pane: nothing (no space
// taken) while the list is unknown or empty; else a gap, the title in
// capitals and a tile per contact (avatar, name on one line). A tile opens
// the contact's card.
Column {
    id: strip

    readonly property alias favorites: model
    readonly property color secondary: PaneStyle.secondaryText(AppThemes.current)
    readonly property paneText nameText: PaneStyle.text(AppThemes.current, 14)

    // The row of a tapped tile.
    signal opened(int row)

    visible: model.count > 0
    height: visible ? implicitHeight : 0

    MailFavoritesModel { id: model }

    Item { width: 1; height: 26 }
    Text {
        objectName: "favoritesTitle"
        x: 16
        height: 24
        text: Tr.favorites.toUpperCase()
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.Bold
        color: strip.secondary
    }
    Repeater {
        model: model
        delegate: ItemDelegate {
            id: tile
            required property int index
            required property string name
            required property string alias
            objectName: "favoriteTile"
            width: strip.width
            height: 40
            Accessible.name: tile.name
            onClicked: strip.opened(tile.index)
            contentItem: Row {
                spacing: 10
                ContactAvatarRaw {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    radius: 13
                    personName: tile.name
                    alias: tile.alias
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: tile.availableWidth - 36
                    text: tile.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onSurface
                    font.family: strip.nameText.style.renderFamily
                    font.pixelSize: strip.nameText.style.pixelSize
                }
            }
        }
    }
}
