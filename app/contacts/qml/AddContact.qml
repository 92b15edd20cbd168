import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// Adding a contact by user name or e-mail alias: the explanation, the alias
// field with a contacts button, and the add button with its progress ring.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property var l10n: EngineContext.l10n.localizations
    readonly property var theme: AppThemes.current

    objectName: "addContact"
    title: l10n.addContact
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
            text: page.l10n.addContactDescription
            wrapMode: Text.Wrap
            color: page.theme.onSurface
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
                    placeholderText: page.l10n.emailOrAlias
                    Accessible.name: page.l10n.emailOrAlias
                    focus: true
                    onAccepted: addState.submit()
                }
                Label {
                    objectName: "addContactError"
                    visible: addState.fieldError !== ""
                    text: addState.fieldError
                    color: page.theme.error
                }
            }

            // What it would open is not decided: a press does nothing.
            ToolButton {
                id: contactsButton
                objectName: "addContactContacts"
                Accessible.name: page.l10n.contacts
                ToolTip.text: page.l10n.contacts
                ToolTip.visible: hovered
                contentItem: ContactsIcon { name: "contacts"; color: page.theme.onSurface }
            }
        }

        Button {
            objectName: "addContactButton"
            width: parent.width
            enabled: !addState.busy
            text: page.l10n.addContact.toUpperCase()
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
