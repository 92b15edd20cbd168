pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The card of a favourite contact or of a mail address: the contact header
// (the contact's avatar for a favourite, the mail avatar of the address
// otherwise), the line of an address outside the directory, the entries
// "New mail", "Open chat" and "Call" (a disabled one is dimmed and does
// nothing) and one button that closes it. It scrolls when taller than the
// window allows; a tap outside or Escape closes it.
Dialog {
    id: dialog

    readonly property alias cardState: card
    property string ownAddress: ""

    // A new mail to this address is asked for (after the card closed).
    signal composeRequested(string address)

    function showFavorite(favorites: MailFavoritesModel, row: int) {
        card.showFavorite(favorites, row)
        dialog.open()
    }
    function showAddress(address: string) {
        card.showAddress(address)
        dialog.open()
    }
    // The mail avatar's contact lookup: the registered contact of the
    // card's address, whose avatar shows with its shield.
    function contactOf(address) {
        return card.chatEnabled && address !== "" ? card.contact : null
    }

    objectName: "mailContactCard"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 360, 360)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)

    MailContactCardState {
        id: card
        onCloseRequested: dialog.close()
        onComposeRequested: (address) => dialog.composeRequested(address)
    }

    component Entry: ItemDelegate {
        id: entry
        property string mailIcon: ""
        property string widgetIcon: ""
        height: 48
        opacity: entry.enabled ? 1 : 0.38
        Accessible.name: entry.text
        contentItem: Row {
            spacing: 16
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                MailIcon {
                    anchors.centerIn: parent
                    visible: entry.mailIcon !== ""
                    name: entry.mailIcon
                    size: 22
                    color: Theme.onSurface
                }
                WidgetIcon {
                    anchors.centerIn: parent
                    visible: entry.widgetIcon !== ""
                    name: entry.widgetIcon
                    size: 22
                    color: Theme.onSurface
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.pixelSize: 15
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: 312
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: scroller.width
            spacing: 8

            MailContactHeader {
                width: content.width
                name: card.name
                email: card.email
                username: card.username
                avatar: Item {
                    width: 60
                    height: 60
                    ContactAvatar {
                        objectName: "mailCardContactAvatar"
                        anchors.fill: parent
                        visible: card.favorite
                        contact: card.contact
                        radius: 30
                    }
                    MailAvatar {
                        objectName: "mailCardMailAvatar"
                        anchors.fill: parent
                        visible: !card.favorite
                        person: card.person
                        size: 60
                        ownAddress: dialog.ownAddress
                        contactFor: dialog.contactOf
                    }
                }
            }
            Text {
                objectName: "mailNotInDirectory"
                visible: card.notInDirectory
                width: content.width
                text: Tr.mailNotInDirectory("Mervanta")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: PaneStyle.secondaryText(AppThemes.current)
                font.pixelSize: 13
            }
            Entry {
                objectName: "mailCardNewMail"
                width: content.width
                enabled: card.newMailEnabled
                text: Tr.mailNew
                mailIcon: "mail_unread"
                onClicked: card.newMail()
            }
            Entry {
                objectName: "mailCardOpenChat"
                width: content.width
                enabled: card.chatEnabled
                text: Tr.mailOpenChat
                widgetIcon: "chat_bubble"
                onClicked: card.openChat()
            }
            Entry {
                objectName: "mailCardCall"
                width: content.width
                enabled: card.callEnabled
                text: Tr.call
                widgetIcon: "phone"
                onClicked: card.call()
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "mailContactCardClose"
            text: Tr.mailClose
            flat: true
            onClicked: dialog.close()
        }
    }
}
