import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The e-mail step of sign-up: the address is checked for availability on
// the chosen server before the user-name step.
SecureKeyboardOnboarding {
    id: root

    required property RoutePage route
    readonly property var l10n: EngineContext.l10n.localizations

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
                text: root.l10n.signUpEmailTitle
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 24
            }
            Label {
                width: parent.width
                text: root.l10n.signUpEmailSubtitle
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
            }
            CustomTextFormField {
                id: email
                objectName: "emailField"
                hint: root.l10n.signUpEmailHint
                inputHints: Qt.ImhEmailCharactersOnly
                leadingIcon: "qrc:/onboarding/icons/email.svg"
                error: step.fieldErrors.email || ""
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
                    text: root.l10n.signUpEmailVerification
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
            label: root.l10n.signUpContinue
            busy: step.busy
            onClicked: root.submit()
        }
    }

    // The first field takes the keyboard focus once the page shows.
    StackView.onActivated: email.input.forceActiveFocus()
}
