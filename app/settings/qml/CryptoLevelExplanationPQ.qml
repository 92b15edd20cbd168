import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The third protection layer: two post-quantum algorithms together.
CryptoFrame {
    id: page

    required property RoutePage route
    // Both algorithm names are dark green in the light theme.
    readonly property color nameColour: page.dark ? "transparent" : "#146B28"

    objectName: "cryptoLevelExplanationPQ"

    CryptoLayerHeader {
        number: 3
        accent: page.green
        title: page.l10n.cryptoExplanationPQDetailsTitle
        badge: page.l10n.cryptoExplanationPQBadgeSecondary
    }
    GlowText {
        Layout.fillWidth: true
        text: page.l10n.cryptoExplanationPQHarvest
        color: page.textColour
        font.pixelSize: 14
        lineHeight: 1.5
    }
    CryptoAlgorithm {
        name: page.l10n.cryptoExplanationPQCrystals
        nameColour: page.nameColour
        subtitle: page.l10n.cryptoExplanationPQLattice
        icon: "dialpad"
        accent: page.theme.primary
        details: page.l10n.cryptoExplanationPQLatticeDetails
    }
    CryptoNumber {
        Layout.alignment: Qt.AlignHCenter
        symbol: "+"
        accent: page.green
    }
    CryptoAlgorithm {
        name: page.l10n.cryptoExplanationPQMcEliece
        nameColour: page.nameColour
        subtitle: page.l10n.cryptoExplanationPQCode
        icon: "fingerprint"
        accent: page.blue
        details: page.l10n.cryptoExplanationPQCodeDetails
    }
    CryptoNote {
        title: page.l10n.cryptoExplanationPQTwoAlgorithms

        CryptoBullet { icon: "security"; colour: page.green; text: page.l10n.cryptoExplanationPQDepth }
        CryptoBullet { icon: "check_for_updates"; colour: page.theme.primary; text: page.l10n.cryptoExplanationPQAgility }
        CryptoBullet { icon: "security"; colour: page.blue; text: page.l10n.cryptoExplanationPQHarvestShort }
    }
}
