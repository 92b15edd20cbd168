import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The name step of sign-up by e-mail.
SecureKeyboardOnboarding {
    id: root

    required property RoutePage route
    readonly property var l10n: EngineContext.l10n.localizations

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
                    text: root.l10n.signUpNameTitle
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 24
                }
                Label {
                    width: parent.width
                    text: root.l10n.signUpNameSubtitle
                    textFormat: Text.PlainText
                    color: "white"
                    wrapMode: Text.Wrap
                }
                CustomTextFormField {
                    id: firstName
                    hint: root.l10n.firstName
                    error: step.fieldErrors.firstName || ""
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: lastName
                    hint: root.l10n.lastName
                    error: step.fieldErrors.lastName || ""
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: serverUrl
                    visible: step.privateServer
                    hint: root.l10n.privateServerURL
                    inputHints: Qt.ImhUrlCharactersOnly
                    error: step.fieldErrors.serverUrl || ""
                    onSubmitted: root.submit()
                }
                CustomTextFormField {
                    id: inviteCode
                    visible: step.inviteCodeShown
                    inviteCode: true
                    hint: root.l10n.inviteCode
                    error: step.fieldErrors.inviteCode || ""
                    onSubmitted: root.submit()
                }
                OnboardingLinks {
                    width: parent.width
                    pageState: step
                }
            }
        }

        ContinueButton {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            label: root.l10n.signUpContinue
            onClicked: root.submit()
        }
    }

    // The first field takes the keyboard focus once the page shows.
    StackView.onActivated: firstName.input.forceActiveFocus()
}
