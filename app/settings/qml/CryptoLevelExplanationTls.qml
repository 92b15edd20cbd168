import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The first protection layer: TLS for data and SRTP for voice and video.
CryptoFrame {
    id: page

    required property RoutePage route

    objectName: "cryptoLevelExplanationTls"

    CryptoLayerHeader {
        number: 1
        accent: page.blue
        title: page.l10n.cryptoExplanationTlsTitle
        badge: page.l10n.cryptoExplanationTlsBadgePrimary
        badgeIcon: "security"
    }
    GlowText {
        Layout.fillWidth: true
        text: page.l10n.cryptoExplanationTlsNetworkLayer
        color: page.textColour
        font.pixelSize: 14
        lineHeight: 1.5
    }
    CryptoDetails {
        icon: "about"
        accent: page.blue
        heading: page.l10n.cryptoExplanationTlsEncryption
        text: page.l10n.cryptoExplanationTlsTransportLayer
    }
    CryptoDetails {
        icon: "call"
        accent: page.blue
        heading: page.l10n.cryptoExplanationTlsSrtp
        text: page.l10n.cryptoExplanationTlsSrtpDetails
    }
    CryptoNote {
        CryptoBullet { icon: "security"; colour: page.blue; text: page.l10n.cryptoExplanationTlsZeroTrust }
        CryptoBullet { icon: "forward"; colour: page.blue; text: page.l10n.cryptoExplanationTlsMutualAuthentication }
    }
}
