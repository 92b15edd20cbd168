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
        title: Tr.cryptoExplanationTlsTitle
        badge: Tr.cryptoExplanationTlsBadgePrimary
        badgeIcon: "security"
    }
    GlowText {
        Layout.fillWidth: true
        text: Tr.cryptoExplanationTlsNetworkLayer
        color: page.textColour
        font.pixelSize: 14
        lineHeight: 1.5
    }
    CryptoDetails {
        icon: "about"
        accent: page.blue
        heading: Tr.cryptoExplanationTlsEncryption
        text: Tr.cryptoExplanationTlsTransportLayer
    }
    CryptoDetails {
        icon: "call"
        accent: page.blue
        heading: Tr.cryptoExplanationTlsSrtp
        text: Tr.cryptoExplanationTlsSrtpDetails
    }
    CryptoNote {
        CryptoBullet { icon: "security"; colour: page.blue; text: Tr.cryptoExplanationTlsZeroTrust }
        CryptoBullet { icon: "forward"; colour: page.blue; text: Tr.cryptoExplanationTlsMutualAuthentication }
    }
}
