import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The row under a sign-up form: the server link ("Use Private Server" or
// "Use Default Server") and the invite-code link, each flipping its flag of
// the page's state. Each label is plain text to assistive technology
// whatever role it is given, so the tap area under it is the link.
Row {
    id: links

    // A state with the flags privateServer and inviteCodeShown.
    required property QtObject pageState
    readonly property var l10n: EngineContext.l10n.localizations

    Label {
        objectName: "serverLink"
        width: links.width - inviteLink.width
        text: links.pageState.privateServer ? links.l10n.defaultServer : links.l10n.privateServer
        textFormat: Text.PlainText
        color: "white"
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Link
            Accessible.name: parent.text
            Accessible.onPressAction: links.pageState.privateServer = !links.pageState.privateServer
            onClicked: links.pageState.privateServer = !links.pageState.privateServer
        }
    }
    Label {
        id: inviteLink
        objectName: "inviteCodeLink"
        text: links.l10n.inviteCode
        textFormat: Text.PlainText
        color: "white"
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Link
            Accessible.name: parent.text
            Accessible.onPressAction: links.pageState.inviteCodeShown = !links.pageState.inviteCodeShown
            onClicked: links.pageState.inviteCodeShown = !links.pageState.inviteCodeShown
        }
    }
}
