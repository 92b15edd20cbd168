import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The call routing page: the three routing methods, the TURN rows while
// media relay is on, the STUN row while peer to peer is on, and the reset.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property CallRoutingState routingState: routing
    readonly property alias valueDialog: valueDialog
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    function edit(row, titleText, hint, kind, secret, initial, save) {
        routing.editOpened(row)
        valueDialog.ask(titleText, kind, initial, hint, secret, save)
    }

    objectName: "callRouting"
    title: Tr.callSettings
    showBack: true
    backgroundColor: Theme.surfaceDim

    CallRoutingState {
        id: routing
    }

    SetConfigValueDialog {
        id: valueDialog
    }

    component RoutingRow: TextEntry {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            SettingsHeader { Layout.fillWidth: true; title: Tr.routingMethod }
            CheckBoxWidget {
                objectName: "localNetworkBox"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.localNetwork
                value: true
                changeHandler: (wanted) => routing.setLocalNetwork(wanted)
            }
            CheckBoxWidget {
                objectName: "mediaRelayBox"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mediaRelay
                value: routing.mediaRelay
                changeHandler: (wanted) => routing.setMediaRelay(wanted)
            }
            CheckBoxWidget {
                objectName: "p2pBox"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.p2p
                value: routing.peerToPeer
                changeHandler: (wanted) => routing.setPeerToPeer(wanted)
            }

            SettingsHeader { Layout.fillWidth: true; visible: routing.mediaRelay; title: Tr.turnConfig }
            RoutingRow {
                iconColour: page.iconColour
                objectName: "turnUrlRow"
                visible: routing.mediaRelay
                title: Tr.turnURL
                value: routing.turnUrl
                onTapped: page.edit("turnURL", Tr.enterTurnURL, Tr.turnLabel, "url", false,
                                    routing.turnUrl, (text) => routing.saveTurnUrl(text))
            }
            RoutingRow {
                iconColour: page.iconColour
                objectName: "turnUsernameRow"
                visible: routing.mediaRelay
                title: Tr.turnUsername
                value: routing.turnUsername
                onTapped: page.edit("turnUsername", Tr.enterTurnUsername, Tr.enterTurnUsername,
                                    "username", false, routing.turnUsername, (text) => routing.saveTurnUsername(text))
            }
            RoutingRow {
                iconColour: page.iconColour
                objectName: "turnPasswordRow"
                visible: routing.mediaRelay
                title: Tr.turnPassword
                value: routing.turnPassword
                masked: true
                onTapped: page.edit("turnPassword", Tr.enterTurnPassword, Tr.enterTurnPassword,
                                    "password", true, routing.turnPassword, (text) => routing.saveTurnPassword(text))
            }

            SettingsHeader { Layout.fillWidth: true; visible: routing.peerToPeer; title: Tr.stunConfig }
            RoutingRow {
                iconColour: page.iconColour
                objectName: "stunUrlRow"
                visible: routing.peerToPeer
                title: Tr.stunURL
                value: routing.stunUrl
                onTapped: page.edit("stunURL", Tr.enterStunURL, Tr.stunLabel, "url", false,
                                    routing.stunUrl, (text) => routing.saveStunUrl(text))
            }

            Item { Layout.preferredHeight: 30 }
            Button {
                objectName: "resetToDefaultButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.minimumWidth: 120
                Layout.minimumHeight: 40
                Layout.bottomMargin: 16
                highlighted: true
                Material.accent: Theme.primary
                text: Tr.resetToDefault.toUpperCase()
                onClicked: routing.resetToDefault()
            }
        }
    }
}
