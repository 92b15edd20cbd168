import QtQuick
import QtQuick.Layouts
import Mervanta

// A protection layer's or a key exchange step's tile: number, icon, title,
// a chevron only when it can be tapped, the optional badge and the
// description; a tap anywhere on a tappable tile emits tapped().
Rectangle {
    id: tile

    property int number: 0
    property string title: ""
    property string badge: ""
    property string description: ""
    property color accent: "transparent"
    property string icon: ""
    property bool tappable: false
    objectName: "cryptoTile"
    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: "transparent"
    border.color: accent
    border.width: 1
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: title
    Accessible.onPressAction: if (tile.tappable) tile.tapped()

    signal tapped()

    TapHandler {
        enabled: tile.tappable
        onTapped: tile.tapped()
    }

    ColumnLayout {
        id: content

        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        // The number, the icon and the chevron centred on the title, which
        // wraps in the width between them.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(tileNumber.height, tileTitle.implicitHeight)
            CryptoNumber {
                id: tileNumber
                anchors.verticalCenter: parent.verticalCenter
                number: tile.number
                accent: tile.accent
            }
            SvgIcon {
                id: tileIcon
                x: tileNumber.width + 8
                anchors.verticalCenter: parent.verticalCenter
                name: tile.icon
                iconWidth: 20
                iconHeight: 20
                color: tile.accent
            }
            GlowText {
                id: tileTitle
                x: tileIcon.x + tileIcon.width + 8
                width: parent.width - x - (chevron.visible ? chevron.width + 8 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: tile.title
                color: Theme.onSurface
                font.pixelSize: 16
                font.bold: true
            }
            WidgetIcon {
                id: chevron
                objectName: "cryptoTileChevron"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.tappable
                name: "arrow_forward"
                size: 18
                color: Theme.onSurface
            }
        }
        Rectangle {
            objectName: "cryptoTileBadge"
            visible: tile.badge !== ""
            implicitWidth: badgeText.implicitWidth + 12
            implicitHeight: badgeText.implicitHeight + 4
            radius: 6
            color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.12)

            Text {
                id: badgeText

                anchors.centerIn: parent
                text: tile.badge
                textFormat: Text.PlainText
                color: tile.accent
                font.pixelSize: 12
                font.bold: true
            }
        }
        GlowText {
            Layout.fillWidth: true
            text: tile.description
            color: Theme.onSurface
            font.pixelSize: 14
            lineHeight: 1.5
        }
    }
}
