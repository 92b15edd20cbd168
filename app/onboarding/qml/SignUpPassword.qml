import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The password step, the last of sign-up: creates the account.
SecureKeyboardOnboarding {
    id: root

    required property RoutePage route
    function submit() {
        step.createAccount(password.text, confirmation.text)
    }

    SignUpPasswordState {
        id: step
        route: root.route
    }

    OnboardingPage {
        id: page
        anchors.fill: parent
        showBack: true

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 160
            width: 450
            spacing: 16

            Label {
                text: Tr.signUpPasswordTitle
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 24
            }
            Label {
                width: parent.width
                text: Tr.signUpPasswordSubtitle
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
            }
            CustomTextFormField {
                id: password
                objectName: "passwordField"
                hint: Tr.password
                obscured: step.passwordHidden
                trailingIcon: step.passwordHidden ? "qrc:/onboarding/icons/visibility_off.svg"
                                                  : "qrc:/onboarding/icons/visibility.svg"
                error: step.fieldErrors && step.fieldError("password")
                onTrailingClicked: step.passwordHidden = !step.passwordHidden
                onSubmitted: root.submit()
            }
            CustomTextFormField {
                id: confirmation
                objectName: "confirmationField"
                hint: Tr.onboardingConfirmPassword
                obscured: step.confirmationHidden
                trailingIcon: step.confirmationHidden ? "qrc:/onboarding/icons/visibility_off.svg"
                                                      : "qrc:/onboarding/icons/visibility.svg"
                error: step.fieldErrors && step.fieldError("confirmation")
                onTrailingClicked: step.confirmationHidden = !step.confirmationHidden
                onSubmitted: root.submit()
            }
        }

        ContinueButton {
            objectName: "createAccountButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            label: Tr.createAccount
            busy: step.busy
            onClicked: root.submit()
        }
    }

    Component.onCompleted: {
        password.text = ""
        confirmation.text = ""
    }

    // The first field takes the keyboard focus once the page shows.
    StackView.onActivated: password.input.forceActiveFocus()
}
