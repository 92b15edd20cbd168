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
        title: Tr.cryptoExplanationPQDetailsTitle
        badge: Tr.cryptoExplanationPQBadgeSecondary
    }
    GlowText {
        Layout.fillWidth: true
        text: Tr.cryptoExplanationPQHarvest
        color: page.textColour
        font.pixelSize: 14
        lineHeight: 1.5
    }
    CryptoAlgorithm {
        name: Tr.cryptoExplanationPQCrystals
        nameColour: page.nameColour
        subtitle: Tr.cryptoExplanationPQLattice
        icon: "dialpad"
        accent: Theme.primary
        details: Tr.cryptoExplanationPQLatticeDetails
    }
    CryptoNumber {
        Layout.alignment: Qt.AlignHCenter
        symbol: "+"
        accent: page.green
    }
    CryptoAlgorithm {
        name: Tr.cryptoExplanationPQMcEliece
        nameColour: page.nameColour
        subtitle: Tr.cryptoExplanationPQCode
        icon: "fingerprint"
        accent: page.blue
        details: Tr.cryptoExplanationPQCodeDetails
    }
    CryptoNote {
        title: Tr.cryptoExplanationPQTwoAlgorithms

        CryptoBullet { icon: "security"; colour: page.green; text: Tr.cryptoExplanationPQDepth }
        CryptoBullet { icon: "check_for_updates"; colour: Theme.primary; text: Tr.cryptoExplanationPQAgility }
        CryptoBullet { icon: "security"; colour: page.blue; text: Tr.cryptoExplanationPQHarvestShort }
    }
}
