import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The confirmation of a scanned contact card: the card's avatar and rows,
// and the add button. The contact is added only when the card's alias
// belongs to the card's uid.
Popup {
    id: dialog

    property var card: ({})
    property Item blurSource: null
    readonly property var l10n: EngineContext.l10n.localizations
    readonly property var theme: AppThemes.current

    objectName: "addContactQrConfirmation"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24

    AddContactQrConfirmationState {
        id: confirmState
        uid: dialog.card.uid || ""
        name: dialog.card.name || ""
        username: dialog.card.username || ""
        email: dialog.card.email || ""
        onFailure: message => ModalManager.showActionResults(message, "failure")
        onReplaceRoute: location => EngineContext.router.go(location)
        onCloseRequested: dialog.close()
    }

    Overlay.modal: Item {
        BlurEffect {
            anchors.fill: parent
            source: dialog.blurSource
            radius: 8
            deviation: 3
            visible: dialog.blurSource !== null
        }
    }

    contentItem: Column {
        spacing: 12
        width: 320

        ContactAvatarView {
            anchors.horizontalCenter: parent.horizontalCenter
            name: confirmState.avatarLabel
            radius: 20
        }

        Repeater {
            model: confirmState.rows

            Row {
                required property var modelData
                spacing: 12
                ContactsIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.field === "name" ? "contacts" : modelData.field === "username" ? "shield" : "mail"
                    color: dialog.theme.onSurface
                }
                Column {
                    Label {
                        text: modelData.field === "name" ? dialog.l10n.name
                              : modelData.field === "username" ? dialog.l10n.profileId("Mervanta")
                              : dialog.l10n.profileEmail
                        opacity: 0.7
                        color: dialog.theme.onSurface
                    }
                    Label {
                        text: modelData.value
                        textFormat: Text.PlainText
                        color: dialog.theme.onSurface
                    }
                }
            }
        }

        Button {
            objectName: "addContactQrButton"
            width: parent.width
            enabled: !confirmState.busy
            text: dialog.l10n.addContact.toUpperCase()
            onClicked: confirmState.add()
        }
    }
}
