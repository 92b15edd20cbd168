import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The e-mail step of sign-up: the address is checked for availability on
// the chosen server before the user-name step.
SecureKeyboardOnboarding {
    id: root

    required property RoutePage route
    function submit() {
        step.continueToUsername(email.text)
    }

    SignUpEmailState {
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
                text: Tr.signUpEmailTitle
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 24
            }
            Label {
                width: parent.width
                text: Tr.signUpEmailSubtitle
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
            }
            CustomTextFormField {
                id: email
                objectName: "emailField"
                hint: Tr.signUpEmailHint
                inputHints: Qt.ImhEmailCharactersOnly
                leadingIcon: "qrc:/onboarding/icons/email.svg"
                error: step.fieldErrors && step.fieldError("email")
                onSubmitted: root.submit()
            }
            Rectangle {
                width: parent.width
                height: note.implicitHeight + 24
                radius: 8
                color: "#33FFFFFF"
                border.width: 1
                border.color: "#66FFFFFF"
                Label {
                    id: note
                    anchors.fill: parent
                    anchors.margins: 12
                    text: Tr.signUpEmailVerification
                    textFormat: Text.PlainText
                    color: "white"
                    wrapMode: Text.Wrap
                }
            }
        }

        ContinueButton {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            label: Tr.signUpContinue
            busy: step.busy
            onClicked: root.submit()
        }
    }

    // The first field takes the keyboard focus once the page shows.
    StackView.onActivated: email.input.forceActiveFocus()
}
