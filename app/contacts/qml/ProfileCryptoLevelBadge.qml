import QtQuick
import QtQuick.Controls
import Mervanta

// The protection pill: shield and "E2EE + PQP" in the primary colour when
// keys are available, else "NIAP" alone in grey; clickable either way.
Rectangle {
    id: badge

    property bool keysAvailable: false
    property color colour: "grey"
    signal tapped()
    objectName: "cryptoLevelBadge"
    implicitWidth: badgeRow.implicitWidth + 20
    implicitHeight: 28
    radius: height / 2
    color: Qt.rgba(colour.r, colour.g, colour.b, 0.12)
    border.color: colour
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: badge.tapped()
    // Tab reaches it; Enter and Space open what a click opens.
    activeFocusOnTab: true
    Keys.onReturnPressed: badge.tapped()
    Keys.onEnterPressed: badge.tapped()
    Keys.onSpacePressed: badge.tapped()

    FocusRing {
        cornerRadius: badge.radius
        shown: badge.activeFocus
    }

    Row {
        id: badgeRow
        anchors.centerIn: parent
        spacing: 4

        ContactsIcon {
            objectName: "cryptoLevelShield"
            visible: badge.keysAvailable
            name: "shield"
            size: 16
            color: badge.colour
        }
        Label {
            id: label
            text: badge.keysAvailable ? Tr.cryptoLevelCnsa : Tr.cryptoLevelNiap
            color: badge.colour
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: badge.tapped() }
}
