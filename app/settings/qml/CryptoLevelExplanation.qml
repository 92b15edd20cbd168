import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The overview of the three protection layers; each tile opens its page.
CryptoFrame {
    id: page

    required property RoutePage route

    objectName: "cryptoLevelExplanation"

    GlowText {
        Layout.fillWidth: true
        text: Tr.cryptoExplanationTitle
        color: page.textColour
        font.pixelSize: 22
        font.bold: true
    }
    GlowText {
        Layout.fillWidth: true
        text: Tr.cryptoExplanationSubtitle
        color: page.textColour
        font.pixelSize: 14
    }
    CryptoTile {
        objectName: "cryptoTile1"
        number: 1
        accent: page.blue
        icon: "security"
        title: Tr.cryptoExplanationTlsTitle
        badge: Tr.cryptoExplanationTlsBadgePrimary
        description: Tr.cryptoExplanationTlsSubtitle
        tappable: true
        onTapped: EngineContext.router.push("/crypto-level/tls")
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "cryptoTile2"
        number: 2
        accent: Theme.primary
        icon: "security"
        title: Tr.cryptoExplanationEncryptionTitle
        badge: Tr.cryptoExplanationEncryptionBadgePrimary
        description: Tr.cryptoExplanationEncryptionSubtitle
        tappable: true
        onTapped: EngineContext.router.push("/crypto-level/encryption")
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "cryptoTile3"
        number: 3
        accent: page.green
        icon: "security"
        title: Tr.cryptoExplanationPQTitle
        badge: Tr.cryptoExplanationPQBadgePrimary
        description: Tr.cryptoExplanationPQSubtitle
        tappable: true
        onTapped: EngineContext.router.push("/crypto-level/pq")
    }
    CryptoNote {
        icon: "security"
        iconColour: page.green
        text: Tr.cryptoExplanationDefence
    }
}
