import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The user-name step, in the mode its route names: anonymous, after the
// e-mail step, or choosing the name of an account already signed in.
SecureKeyboardOnboarding {
    id: root

    required property RoutePage route
    property bool typed: false

    function submit() {
        step.continueStep(username.text, inviteCode.text, serverUrl.text)
    }

    SignUpUsernameState {
        id: step
        route: root.route
        onFocusUsername: username.input.forceActiveFocus()
    }

    UsernameInputFormatter { id: formatter }

    OnboardingPage {
        id: page
        anchors.fill: parent
        showBack: !step.chooseHandle

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 160
            anchors.bottomMargin: 70
            contentHeight: form.implicitHeight
            clip: true
            visible: step.formShown

            Column {
                id: form
                anchors.horizontalCenter: parent.horizontalCenter
                width: 450
                spacing: 16

                Label {
                    width: parent.width
                    text: Tr.signUpUsernameTitle(Qt.application.name)
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 24
                    wrapMode: Text.Wrap
                }
                Label {
                    width: parent.width
                    text: Tr.signUpUsernameSubtitle(Qt.application.name)
                    textFormat: Text.PlainText
                    color: "white"
                    wrapMode: Text.Wrap
                }
                CustomTextFormField {
                    id: username
                    objectName: "usernameField"
                    hint: Tr.username
                    inputHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    // The rule runs as soon as the user has typed.
                    error: root.typed ? (step.validateUsername(username.text) || "") : (step.fieldErrors && step.fieldError("username"))
                    input.onTextEdited: {
                        const cleaned = formatter.format(username.text, username.input.cursorPosition)
                        if (cleaned.text !== username.text) {
                            username.text = cleaned.text
                            username.input.cursorPosition = cleaned.caret
                        }
                        root.typed = true
                    }
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: serverUrl
                    visible: step.showExtraOptions && step.privateServer
                    hint: Tr.privateServerURL
                    inputHints: Qt.ImhUrlCharactersOnly
                    error: step.fieldErrors && step.fieldError("serverUrl")
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: inviteCode
                    visible: step.showExtraOptions && step.inviteCodeShown
                    inviteCode: true
                    hint: Tr.inviteCode
                    error: step.fieldErrors && step.fieldError("inviteCode")
                    onSubmitted: root.submit()
                }
                OnboardingLinks {
                    visible: step.showExtraOptions
                    width: parent.width
                    privateServer: step.privateServer
                    onPrivateServerToggled: step.privateServer = !step.privateServer
                    onInviteCodeToggled: step.inviteCodeShown = !step.inviteCodeShown
                }
            }
        }

        ContinueButton {
            objectName: "continueButton"
            visible: step.formShown
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            label: Tr.signUpContinue
            busy: step.loading
            onClicked: root.submit()
        }
    }

    Component.onCompleted: step.start()
    StackView.onActivated: {
        if (step.formShown)
            username.input.forceActiveFocus()
    }
}
