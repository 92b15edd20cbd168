import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The password-reset dialog: the e-mail or alias and, when its own option
// is on, a private server's address. Tapping outside closes it unsent.
Dialog {
    id: dialog
    property bool privateServer: false

    // The validated, trimmed e-mail or alias; the URL counts only with the option on.
    signal send(string alias, bool privateServer, string url)

    function submit() {
        aliasField.error = validator.validateUsernameSignIn(aliasField.text) || ""
        urlField.error = dialog.privateServer ? (validator.validatePrivateServerUrl(urlField.text) || "") : ""
        if (aliasField.error !== "" || urlField.error !== "")
            return
        dialog.send(aliasField.text.trim(), dialog.privateServer, urlField.text.trim())
        dialog.close()
    }

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    title: Tr.requestResetPasswordEmail
    onOpened: aliasField.input.forceActiveFocus()

    Overlay.modal: Rectangle { color: "#99000000" }

    Validator { id: validator }

    contentItem: SecureKeyboardOnboarding {
        implicitWidth: 450
        implicitHeight: fields.implicitHeight

        Column {
            id: fields
            width: parent.width
            spacing: 12

            CustomTextFormField {
                id: aliasField
                objectName: "resetAliasField"
                hint: Tr.emailOrAlias
                inputHints: Qt.ImhEmailCharactersOnly
                onSubmitted: dialog.submit()
            }
            CustomTextFormField {
                id: urlField
                visible: dialog.privateServer
                hint: Tr.privateServerURL
                inputHints: Qt.ImhUrlCharactersOnly
                onSubmitted: dialog.submit()
            }
            Button {
                flat: true
                text: dialog.privateServer ? Tr.defaultServer : Tr.privateServer
                onClicked: dialog.privateServer = !dialog.privateServer
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "resetSendButton"
            text: Tr.send
            // Not the box's accept role, which would close the dialog even
            // when a field is refused: submit() closes it once both pass.
            onClicked: dialog.submit()
        }
    }
}
