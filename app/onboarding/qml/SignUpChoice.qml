import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The ways to create an account: a Google identity, e-mail or anonymously.
// Not wrapped for the secure keyboard: the page has no text field.
OnboardingPage {
    id: page

    required property RoutePage route
    showBack: true

    // The e-mail and anonymous buttons' text: white over the dark picture
    // (their fills are translucent), as the catalogue writes it.
    component ChoiceLabel: Label {
        textFormat: Text.PlainText
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        opacity: enabled ? 1 : 0.5
    }

    // Keyboard users start at the first choice.
    StackView.onActivated: googleButton.forceActiveFocus()

    SignUpChoiceState {
        id: choice
        route: page.route
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(350, parent.width - 32)
        spacing: 16

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.createAccount
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 24
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.signUpAccountTypeChoice
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
        }
        Button {
            id: googleButton
            objectName: "registerWithGoogle"
            KeyNavigation.tab: emailButton
            width: parent.width
            height: 44
            enabled: !choice.busy
            Accessible.name: Tr.registerWithGoogle
            onClicked: choice.registerWithGoogle()
            background: Rectangle { radius: 8; color: "white" }
            contentItem: googleContent
            FocusRing {
                cornerRadius: 8
                overDark: true
                shown: googleButton.visualFocus
            }
            // A property of its own: an id in the deferred contentItem makes it immediate.
            readonly property Item googleContent: Row {
                spacing: 8
                leftPadding: Math.max(0, (parent.width - googleLabel.implicitWidth - 32) / 2)
                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "google_g_logo"
                    iconWidth: 20
                    iconHeight: 20
                }
                Label {
                    id: googleLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.registerWithGoogle
                    textFormat: Text.PlainText
                    color: "#1C1B1F"
                }
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: choice.busy
                    running: choice.busy
                    width: 16
                    height: 16
                    padding: 0
                }
            }
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.or_
            textFormat: Text.PlainText
            color: "white"
        }
        Button {
            id: emailButton
            objectName: "registerWithEmail"
            KeyNavigation.tab: anonymousButton
            width: parent.width
            height: 44
            enabled: !choice.busy
            text: Tr.registerWithEmail
            onClicked: choice.registerWithEmail()
            FocusRing {
                cornerRadius: 8
                overDark: true
                shown: emailButton.visualFocus
            }
            background: Rectangle { radius: 8; color: Qt.rgba(0xEB / 255, 0x62 / 255, 0x12 / 255, 0.25) }
            contentItem: ChoiceLabel { text: emailButton.text }
        }
        Button {
            id: anonymousButton
            objectName: "registerAnonymously"
            width: parent.width
            height: 44
            enabled: !choice.busy
            text: Tr.signUpAnon
            onClicked: choice.registerAnonymously()
            contentItem: ChoiceLabel { text: anonymousButton.text }
            FocusRing {
                cornerRadius: 8
                overDark: true
                shown: anonymousButton.visualFocus
            }
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: page.accent
            }
        }
    }
}
