import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// Adding a contact by user name or e-mail alias: the explanation, the alias
// field with a contacts button, and the add button with its progress ring.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    objectName: "addContact"
    title: Tr.addContact
    showBack: true
    // The field takes the focus once the page is shown (the stack's push
    // gives the page the focus after the page is made).
    StackView.onActivated: aliasField.forceActiveFocus()

    AddContactState {
        id: addState
        text: aliasField.text
        onFailure: message => ModalManager.showActionResults(message, "failure")
        onReplaceRoute: location => EngineContext.router.go(location)
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 16

        Label {
            width: parent.width
            text: Tr.addContactDescription
            wrapMode: Text.Wrap
            color: Theme.onSurface
        }

        Row {
            width: parent.width
            spacing: 8

            Column {
                width: parent.width - contactsButton.width - parent.spacing

                TextField {
                    id: aliasField
                    objectName: "addContactAlias"
                    width: parent.width
                    placeholderText: Tr.emailOrAlias
                    Accessible.name: Tr.emailOrAlias
                    focus: true
                    onAccepted: addState.submit()
                }
                Label {
                    objectName: "addContactError"
                    visible: addState.fieldError !== ""
                    text: addState.fieldError
                    color: Theme.error
                }
            }

            // What it would open is not decided: a press does nothing.
            ToolButton {
                id: contactsButton
                objectName: "addContactContacts"
                Accessible.name: Tr.contacts
                ToolTip.text: Tr.contacts
                ToolTip.visible: hovered
                contentItem: ContactsIcon { name: "contacts"; color: Theme.onSurface }
            }
        }

        Button {
            objectName: "addContactButton"
            width: parent.width
            enabled: !addState.busy
            text: Tr.addContact.toUpperCase()
            onClicked: addState.submit()

            BusyIndicator {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 12 }
                width: 20
                height: 20
                running: addState.busy
                visible: running
            }
        }
    }
}
