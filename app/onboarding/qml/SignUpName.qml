import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The name step of sign-up by e-mail.
SecureKeyboardOnboarding {
    id: root

    required property RoutePage route
    function submit() {
        step.continueToEmail(firstName.text, lastName.text, inviteCode.text, serverUrl.text)
    }

    SignUpNameState {
        id: step
        route: root.route
    }

    OnboardingPage {
        id: page
        anchors.fill: parent
        showBack: true

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 160
            anchors.bottomMargin: 70
            contentHeight: form.implicitHeight
            clip: true

            Column {
                id: form
                anchors.horizontalCenter: parent.horizontalCenter
                width: 450
                spacing: 16

                Label {
                    text: Tr.signUpNameTitle
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 24
                }
                Label {
                    width: parent.width
                    text: Tr.signUpNameSubtitle
                    textFormat: Text.PlainText
                    color: "white"
                    wrapMode: Text.Wrap
                }
                CustomTextFormField {
                    id: firstName
                    hint: Tr.firstName
                    error: step.fieldErrors && step.fieldError("firstName")
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: lastName
                    hint: Tr.lastName
                    error: step.fieldErrors && step.fieldError("lastName")
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: serverUrl
                    visible: step.privateServer
                    hint: Tr.privateServerURL
                    inputHints: Qt.ImhUrlCharactersOnly
                    error: step.fieldErrors && step.fieldError("serverUrl")
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: inviteCode
                    visible: step.inviteCodeShown
                    inviteCode: true
                    hint: Tr.inviteCode
                    error: step.fieldErrors && step.fieldError("inviteCode")
                    onSubmitted: root.submit()
                }
                OnboardingLinks {
                    width: parent.width
                    privateServer: step.privateServer
                    onPrivateServerToggled: step.privateServer = !step.privateServer
                    onInviteCodeToggled: step.inviteCodeShown = !step.inviteCodeShown
                }
            }
        }

        ContinueButton {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            label: Tr.signUpContinue
            onClicked: root.submit()
        }
    }

    // The first field takes the keyboard focus once the page shows.
    StackView.onActivated: firstName.input.forceActiveFocus()
}
