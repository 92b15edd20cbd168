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
        accent: Theme.primary
        title: Tr.cryptoExplanationEncryptionTitle
        badge: Tr.cryptoExplanationEncryptionBadgeSecondary
    }
    GlowText {
        Layout.fillWidth: true
        text: Tr.cryptoExplanationEncryptionE2E
        color: page.textColour
        font.pixelSize: 14
        lineHeight: 1.5
    }
    CryptoDetails {
        icon: "fingerprint"
        accent: Theme.primary
        heading: Tr.cryptoExplanationEncryptionECC
        text: Tr.cryptoExplanationEncryptionNIST
    }
    CryptoDetails {
        icon: "security"
        accent: Theme.primary
        heading: Tr.cryptoExplanationEncryptionSymmetricKey
        text: Tr.cryptoExplanationEncryptionSymmetricKeyDetails
    }
    CryptoNote {
        // The figure centred on its text, which wraps in the width beside it.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(strength.implicitHeight, strengthText.implicitHeight)
            Text {
                id: strength
                objectName: "cryptoStrength"
                anchors.verticalCenter: parent.verticalCenter
                text: "256"
                textFormat: Text.PlainText
                color: Theme.primary
                font.pixelSize: 28
                font.weight: Font.ExtraBold
            }
            GlowText {
                id: strengthText
                x: strength.implicitWidth + 12
                width: parent.width - x
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.cryptoExplanationEncryptionKeyStrength
                color: page.textColour
                font.pixelSize: 14
            }
        }
    }
}
