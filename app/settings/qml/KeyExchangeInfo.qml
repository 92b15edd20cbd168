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
        text: Tr.aboutKeyExchangeTitle
        color: page.textColour
        font.pixelSize: 22
        font.bold: true
    }
    GlowText {
        Layout.fillWidth: true
        text: Tr.aboutKeyExchangeSubtitle
        color: page.textColour
        font.pixelSize: 14
    }
    CryptoTile {
        objectName: "keyTile1"
        number: 1
        accent: Theme.primary
        icon: "fingerprint"
        title: Tr.aboutKeyExchangeRequestTitle
        description: Tr.aboutKeyExchangeRequestDescription("Mervanta")
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "keyTile2"
        number: 2
        accent: page.green
        icon: "security"
        title: Tr.aboutKeyExchangeResponseTitle
        description: Tr.aboutKeyExchangeResponseDescription
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "keyTile3"
        number: 3
        accent: page.blue
        icon: "security"
        title: Tr.aboutKeyExchangeEncryptionTitle
        description: Tr.aboutKeyExchangeEncryptionDescription
    }
    CryptoNote {
        icon: "security"
        iconColour: page.green
        text: Tr.aboutKeyExchangeProcess
    }
}
