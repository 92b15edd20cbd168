import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The second protection layer: classical end-to-end encryption.
CryptoFrame {
    id: page

    required property RoutePage route

    objectName: "cryptoLevelExplanationEncryption"

    CryptoLayerHeader {
        number: 2
        accent: page.theme.primary
        title: page.l10n.cryptoExplanationEncryptionTitle
        badge: page.l10n.cryptoExplanationEncryptionBadgeSecondary
    }
    GlowText {
        Layout.fillWidth: true
        text: page.l10n.cryptoExplanationEncryptionE2E
        color: page.textColour
        font.pixelSize: 14
        lineHeight: 1.5
    }
    CryptoDetails {
        icon: "fingerprint"
        accent: page.theme.primary
        heading: page.l10n.cryptoExplanationEncryptionECC
        text: page.l10n.cryptoExplanationEncryptionNIST
    }
    CryptoDetails {
        icon: "security"
        accent: page.theme.primary
        heading: page.l10n.cryptoExplanationEncryptionSymmetricKey
        text: page.l10n.cryptoExplanationEncryptionSymmetricKeyDetails
    }
    CryptoNote {
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "cryptoStrength"
                text: "256"
                textFormat: Text.PlainText
                color: page.theme.primary
                font.pixelSize: 28
                font.weight: Font.ExtraBold
            }
            GlowText {
                Layout.fillWidth: true
                text: page.l10n.cryptoExplanationEncryptionKeyStrength
                color: page.textColour
                font.pixelSize: 14
            }
        }
    }
}
