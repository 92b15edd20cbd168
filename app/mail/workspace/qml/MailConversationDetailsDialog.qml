pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The participants of a conversation (the user is never among them): each
// with a mail avatar, the directory's name and the address below it. It
// scrolls when taller than the window allows; one button closes it.
Dialog {
    id: dialog

    // {address, displayName, pictureSource} each.
    property var people: []
    property string ownAddress: ""
    // address => the contact object of that address, or null.
    property var contactFor: null

    function showFor(people) {
        dialog.people = people
        dialog.open()
    }

    objectName: "mailConversationDetails"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    title: Tr.mailConversationDetails

    ListView {
        id: rows
        objectName: "mailParticipants"
        anchors.fill: parent
        implicitWidth: 352
        implicitHeight: contentHeight
        clip: true
        model: dialog.people
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Row {
            id: participant
            // One participant: {address, displayName, pictureSource}.
            required property var modelData
            objectName: "mailParticipant"
            width: rows.width
            height: 56
            spacing: 12
            Accessible.role: Accessible.ListItem
            Accessible.name: participant.modelData.displayName + ", " + participant.modelData.address
            MailAvatar {
                anchors.verticalCenter: parent.verticalCenter
                person: participant.modelData
                size: 38
                ownAddress: dialog.ownAddress
                contactFor: dialog.contactFor
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: participant.width - 50
                Text {
                    objectName: "mailParticipantName"
                    width: parent.width
                    text: participant.modelData.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.pixelSize: 15
                }
                Text {
                    objectName: "mailParticipantAddress"
                    width: parent.width
                    text: participant.modelData.address
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: PaneStyle.secondaryText(AppThemes.current)
                    font.pixelSize: 13
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "mailConversationDetailsClose"
            text: Tr.mailClose
            flat: true
            onClicked: dialog.close()
        }
    }
}
