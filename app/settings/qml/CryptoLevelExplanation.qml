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
        text: page.l10n.cryptoExplanationTitle
        color: page.textColour
        font.pixelSize: 22
        font.bold: true
    }
    GlowText {
        Layout.fillWidth: true
        text: page.l10n.cryptoExplanationSubtitle
        color: page.textColour
        font.pixelSize: 14
    }
    CryptoTile {
        objectName: "cryptoTile1"
        number: 1
        accent: page.blue
        icon: "security"
        title: page.l10n.cryptoExplanationTlsTitle
        badge: page.l10n.cryptoExplanationTlsBadgePrimary
        description: page.l10n.cryptoExplanationTlsSubtitle
        tappable: true
        onTapped: EngineContext.router.push("/crypto-level/tls")
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "cryptoTile2"
        number: 2
        accent: page.theme.primary
        icon: "security"
        title: page.l10n.cryptoExplanationEncryptionTitle
        badge: page.l10n.cryptoExplanationEncryptionBadgePrimary
        description: page.l10n.cryptoExplanationEncryptionSubtitle
        tappable: true
        onTapped: EngineContext.router.push("/crypto-level/encryption")
    }
    CryptoTileConnector {}
    CryptoTile {
        objectName: "cryptoTile3"
        number: 3
        accent: page.green
        icon: "security"
        title: page.l10n.cryptoExplanationPQTitle
        badge: page.l10n.cryptoExplanationPQBadgePrimary
        description: page.l10n.cryptoExplanationPQSubtitle
        tappable: true
        onTapped: EngineContext.router.push("/crypto-level/pq")
    }
    CryptoNote {
        icon: "security"
        iconColour: page.green
        text: page.l10n.cryptoExplanationDefence
    }
}
