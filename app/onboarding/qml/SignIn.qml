import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The sign-in screen: user name and password on the default server or a
// private one, the way to sign-up and the password reset.
SecureKeyboardOnboarding {
    id: root

    required property RoutePage route
    function submit() {
        signIn.signIn(username.text, password.text, serverUrl.text)
    }

    function forgotPassword() {
        signIn.forgotPasswordTapped()
        resetDialog.open()
    }

    SignInState {
        id: signIn
        route: root.route
    }

    OnboardingPage {
        id: page
        anchors.fill: parent

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 160
            anchors.bottomMargin: 72
            contentHeight: form.implicitHeight
            clip: true

            Column {
                id: form
                anchors.horizontalCenter: parent.horizontalCenter
                width: 450
                spacing: 16

                Row {
                    width: parent.width
                    Label {
                        width: parent.width - newAccount.width
                        text: Tr.signIn
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 24
                    }
                    Label {
                        id: newAccount
                        objectName: "createNewAccount"
                        text: Tr.createNewAccount
                        textFormat: Text.PlainText
                        color: page.accent
                        Accessible.ignored: true
                        // A label is plain text to assistive technology
                        // whatever role it is given: the tap area is the link.
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            Accessible.role: Accessible.Link
                            Accessible.name: parent.text
                            Accessible.onPressAction: signIn.createNewAccount()
                            onClicked: signIn.createNewAccount()
                        }
                    }
                }
                CustomTextFormField {
                    id: username
                    objectName: "usernameField"
                    hint: Tr.username
                    error: signIn.fieldErrors && signIn.fieldError("username")
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: password
                    objectName: "passwordField"
                    hint: Tr.password
                    obscured: signIn.passwordHidden
                    trailingIcon: signIn.passwordHidden ? "qrc:/onboarding/icons/visibility_off.svg"
                                                        : "qrc:/onboarding/icons/visibility.svg"
                    error: signIn.fieldErrors && signIn.fieldError("password")
                    onTrailingClicked: signIn.passwordHidden = !signIn.passwordHidden
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: serverUrl
                    objectName: "serverUrlField"
                    visible: signIn.privateServer
                    hint: Tr.privateServerURL
                    inputHints: Qt.ImhUrlCharactersOnly
                    error: signIn.fieldErrors && signIn.fieldError("serverUrl")
                    onSubmitted: root.submit()
                }
                Row {
                    width: parent.width
                    Label {
                        objectName: "serverLink"
                        width: parent.width - forgot.width
                        text: signIn.privateServer ? Tr.defaultServer : Tr.privateServer
                        textFormat: Text.PlainText
                        color: "white"
                        Accessible.ignored: true
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            Accessible.role: Accessible.Link
                            Accessible.name: parent.text
                            Accessible.onPressAction: signIn.privateServer = !signIn.privateServer
                            onClicked: signIn.privateServer = !signIn.privateServer
                        }
                    }
                    Label {
                        id: forgot
                        objectName: "forgotPasswordLink"
                        text: Tr.forgotPword
                        textFormat: Text.PlainText
                        color: "white"
                        Accessible.ignored: true
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            Accessible.role: Accessible.Link
                            Accessible.name: parent.text
                            Accessible.onPressAction: root.forgotPassword()
                            onClicked: root.forgotPassword()
                        }
                    }
                }
            }
        }

        ContinueButton {
            objectName: "signInButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            label: Tr.signIn
            busy: signIn.busy
            onClicked: root.submit()
        }
    }

    UsernameDialog {
        id: resetDialog
        objectName: "passwordResetDialog"
        anchors.centerIn: parent
        onSend: (alias, privateServer, url) => signIn.sendPasswordReset(alias, privateServer, url)
    }

    Component.onCompleted: {
        username.text = ""
        password.text = ""
    }

    // The first field takes the keyboard focus once the page shows.
    StackView.onActivated: username.input.forceActiveFocus()
}
