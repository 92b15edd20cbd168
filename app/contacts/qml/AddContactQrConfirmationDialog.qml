pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The confirmation of a scanned contact card: the card's avatar and rows,
// and the add button. The contact is added only when the card's alias
// belongs to the card's uid.
Popup {
    id: dialog

    // The scanned card, a map from the scanner's state (uid, alias, name, ...).
    property var card: ({})
    property Item blurSource: null
    objectName: "addContactQrConfirmation"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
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
        // The blurred copy stands where its source stands, at its size (the
        // modal layer fills the window from its top left corner).
        BlurEffect {
            objectName: "qrConfirmationBlur"
            readonly property point at: dialog.blurSource ? dialog.blurSource.mapToItem(null, 0, 0) : Qt.point(0, 0)
            x: at.x
            y: at.y
            width: dialog.blurSource ? dialog.blurSource.width : 0
            height: dialog.blurSource ? dialog.blurSource.height : 0
            source: dialog.blurSource
            radius: 8
            deviation: 3
            visible: dialog.blurSource !== null
        }
    }

    contentItem: cardContent
    // A property of its own: an id in the deferred contentItem makes it immediate.
    readonly property Item cardContent: Column {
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
                id: fieldRow
                // A card row: {field, value}.
                required property var modelData
                spacing: 12
                ContactsIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: fieldRow.modelData.field === "name" ? "contacts" : fieldRow.modelData.field === "username" ? "shield" : "mail"
                    color: Theme.onSurface
                }
                Column {
                    Label {
                        text: fieldRow.modelData.field === "name" ? Tr.name
                              : fieldRow.modelData.field === "username" ? Tr.profileId("Mervanta")
                              : Tr.profileEmail
                        opacity: 0.7
                        color: Theme.onSurface
                    }
                    Label {
                        text: fieldRow.modelData.value
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                    }
                }
            }
        }

        Button {
            objectName: "addContactQrButton"
            width: parent.width
            enabled: !confirmState.busy
            text: Tr.addContact.toUpperCase()
            onClicked: confirmState.add()
        }
    }
}
