import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// How the keys are exchanged: three steps; the tiles cannot be tapped.
CryptoFrame {
    id: page

    required property RoutePage route

    objectName: "keyExchangeInfo"

    GlowText {
        Layout.fillWidth: true
        text: page.l10n.aboutKeyExchangeTitle
        color: page.textColour
        font.pixelSize: 22
        font.bold: true
    }
    GlowText {
        Layout.fillWidth: true
        text: page.l10n.aboutKeyExchangeSubtitle
        color: page.textColour
        font.pixelSize: 14
    }
    CryptoTile {
        objectName: "keyTile1"
        number: 1
        accent: page.theme.primary
        icon: "fingerprint"
        title: page.l10n.aboutKeyExchangeRequestTitle
        description: page.l10n.aboutKeyExchangeRequestDescription("Mervanta")
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "keyTile2"
        number: 2
        accent: page.green
        icon: "security"
        title: page.l10n.aboutKeyExchangeResponseTitle
        description: page.l10n.aboutKeyExchangeResponseDescription
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "keyTile3"
        number: 3
        accent: page.blue
        icon: "security"
        title: page.l10n.aboutKeyExchangeEncryptionTitle
        description: page.l10n.aboutKeyExchangeEncryptionDescription
    }
    CryptoNote {
        icon: "security"
        iconColour: page.green
        text: page.l10n.aboutKeyExchangeProcess
    }
}
