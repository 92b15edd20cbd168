import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The row under a sign-up form: the server link ("Use Private Server" or
// "Use Default Server") and the invite-code link; a tap asks the owner to
// flip its flag (the page's state keeps both). Each label is plain text to assistive technology
// whatever role it is given, so the tap area under it is the link.
Row {
    id: links

    required property bool privateServer
    signal privateServerToggled()
    signal inviteCodeToggled()

    Label {
        objectName: "serverLink"
        width: links.width - inviteLink.width
        text: links.privateServer ? Tr.defaultServer : Tr.privateServer
        textFormat: Text.PlainText
        color: "white"
        Accessible.ignored: true
        MouseArea {
            id: serverArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Link
            Accessible.name: parent.text
            Accessible.onPressAction: links.privateServerToggled()
            onClicked: links.privateServerToggled()
            // Tab reaches it; Enter and Space follow it.
            activeFocusOnTab: true
            Keys.onReturnPressed: links.privateServerToggled()
            Keys.onEnterPressed: links.privateServerToggled()
            Keys.onSpacePressed: links.privateServerToggled()
            FocusRing { overDark: true; cornerRadius: 2; shown: serverArea.activeFocus }
        }
    }
    Label {
        id: inviteLink
        objectName: "inviteCodeLink"
        text: Tr.inviteCode
        textFormat: Text.PlainText
        color: "white"
        Accessible.ignored: true
        MouseArea {
            id: inviteArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            Accessible.role: Accessible.Link
            Accessible.name: parent.text
            Accessible.onPressAction: links.inviteCodeToggled()
            onClicked: links.inviteCodeToggled()
            // Tab reaches it; Enter and Space follow it.
            activeFocusOnTab: true
            Keys.onReturnPressed: links.inviteCodeToggled()
            Keys.onEnterPressed: links.inviteCodeToggled()
            Keys.onSpacePressed: links.inviteCodeToggled()
            FocusRing { overDark: true; cornerRadius: 2; shown: inviteArea.activeFocus }
        }
    }
}
