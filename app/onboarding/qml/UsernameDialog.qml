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

    // The dialog's fields, read when they are needed (the content item is
    // made when the dialog first shows).
    function fields(): UsernameDialogFields {
        return dialog.contentItem as UsernameDialogFields
    }

    function submit() {
        const aliasField = dialog.fields().aliasField
        const urlField = dialog.fields().urlField
        aliasField.error = validator.validateUsernameSignIn(aliasField.text) || ""
        urlField.error = dialog.privateServer ? (validator.validatePrivateServerUrl(urlField.text) || "") : ""
        if (aliasField.error !== "" || urlField.error !== "")
            return
        dialog.send(aliasField.text.trim(), dialog.privateServer, urlField.text.trim())
        dialog.close()
    }

    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    title: Tr.requestResetPasswordEmail
    onOpened: dialog.fields().aliasField.input.forceActiveFocus()

    Overlay.modal: Rectangle { color: "#99000000" }

    Validator { id: validator }

    contentItem: UsernameDialogFields {
        privateServer: dialog.privateServer
        onSubmitted: dialog.submit()
        onPrivateServerToggled: dialog.privateServer = !dialog.privateServer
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
