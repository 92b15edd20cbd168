import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The fields of the password-reset dialog: the e-mail or alias and, while
// `privateServer` is on, a private server's address, with the button that
// asks to turn that option on or off. A file of its own: the dialog's
// content item is deferred, and ids inside it would make it immediate.
SecureKeyboardOnboarding {
    id: content

    property bool privateServer: false
    readonly property CustomTextFormField aliasField: aliasInput
    readonly property CustomTextFormField urlField: urlInput

    // Enter in a field.
    signal submitted()
    // The option button: turn the private server on or off.
    signal privateServerToggled()

    implicitWidth: 450
    implicitHeight: fields.implicitHeight

    Column {
        id: fields
        width: parent.width
        spacing: 12

        CustomTextFormField {
            id: aliasInput
            objectName: "resetAliasField"
            hint: Tr.emailOrAlias
            inputHints: Qt.ImhEmailCharactersOnly
            onSubmitted: content.submitted()
        }
        CustomTextFormField {
            id: urlInput
            visible: content.privateServer
            hint: Tr.privateServerURL
            inputHints: Qt.ImhUrlCharactersOnly
            onSubmitted: content.submitted()
        }
        Button {
            flat: true
            text: content.privateServer ? Tr.defaultServer : Tr.privateServer
            onClicked: content.privateServerToggled()
        }
    }
}
