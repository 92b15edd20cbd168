pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Onboarding

// The first page of onboarding: the terms of use must be accepted before
// creating an account or signing in. The box starts clear on every visit.
OnboardingPage {
    id: page

    required property RoutePage route
    // The link to the terms, a stop of Tab between the box and the buttons.
    property Item termsLink: null
    showLogo: false

    // Keyboard users start at the box.
    StackView.onActivated: acceptBox.forceActiveFocus()

    LicensingAgreementState {
        id: terms
        route: page.route
        onTermsOpenFailed: message => page.showMessage(message)
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "logo"
            iconWidth: 125
            iconHeight: 125
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: Tr.onboardingTagline
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 22
            font.weight: Font.Medium
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.bottomMargin: 60
        spacing: 16

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4

            CheckBox {
                id: acceptBox
                objectName: "acceptTerms"
                anchors.verticalCenter: parent.verticalCenter
                checked: terms.accepted
                KeyNavigation.tab: page.termsLink
                // The sentence beside the box is its caption.
                Accessible.name: Tr.acceptLicenseAgreement_start + " " + Tr.licenseAgreement + " "
                                 + Tr.acceptLicenseAgreement_end
                // However the box is ticked (a click, Space, a reader's
                // toggle, which changes the box without a toggled signal),
                // the terms follow it, and the box goes on showing them.
                onCheckedChanged: {
                    if (checked !== terms.accepted)
                        terms.accepted = checked
                    checked = Qt.binding(() => terms.accepted)
                }
            }
            Repeater {
                model: [
                    { key: "start", text: Tr.acceptLicenseAgreement_start, color: "white" },
                    { key: "link", text: Tr.licenseAgreement, color: page.accent },
                    { key: "end", text: Tr.acceptLicenseAgreement_end, color: "white" }
                ]
                delegate: Label {
                    // A piece of the sentence: {key, text, color}.
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    text: modelData.text
                    textFormat: Text.PlainText
                    color: modelData.color
                    font.pixelSize: 12
                    // The sentence already names the box. A label is plain
                    // text to assistive technology whatever role it is
                    // given, so the link is the tap area under it; the words
                    // around it only repeat the box's tap.
                    Accessible.ignored: true

                    MouseArea {
                        id: linkArea
                        readonly property bool isLink: parent.modelData.key === "link"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        Accessible.role: Accessible.Link
                        Accessible.name: parent.text
                        Accessible.ignored: !linkArea.isLink
                        Accessible.onPressAction: terms.openTerms()
                        onClicked: linkArea.isLink ? terms.openTerms() : terms.toggle()
                        // The link is a stop of Tab; Enter and Space follow it.
                        activeFocusOnTab: linkArea.isLink
                        KeyNavigation.tab: linkArea.isLink ? createButton : null
                        Keys.onReturnPressed: if (linkArea.isLink) terms.openTerms()
                        Keys.onEnterPressed: if (linkArea.isLink) terms.openTerms()
                        Keys.onSpacePressed: if (linkArea.isLink) terms.openTerms()
                        Component.onCompleted: if (linkArea.isLink) page.termsLink = linkArea
                        FocusRing { overDark: true; cornerRadius: 2; shown: linkArea.activeFocus }
                    }
                }
            }
        }

        Button {
            id: createButton
            objectName: "createAccountButton"
            KeyNavigation.tab: signInButton
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(350, parent.width)
            height: 40
            enabled: terms.accepted
            text: Tr.createAccount.toUpperCase()
            onClicked: terms.createAccount()
            background: Rectangle {
                radius: 8
                color: terms.accepted ? page.accent : Qt.rgba(0x81 / 255, 0x80 / 255, 0x7f / 255, 64 / 255)
            }
            contentItem: Label {
                text: Tr.createAccount.toUpperCase()
                textFormat: Text.PlainText
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        Button {
            id: signInButton
            objectName: "signInButton"
            KeyNavigation.tab: acceptBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(350, parent.width)
            height: 40
            enabled: terms.accepted
            text: Tr.signIn.toUpperCase()
            onClicked: terms.signIn()
            background: Rectangle {
                radius: 8
                color: terms.accepted ? Qt.rgba(0xEB / 255, 0x62 / 255, 0x12 / 255, 64 / 255)
                                      : Qt.rgba(0x81 / 255, 0x80 / 255, 0x7f / 255, 64 / 255)
                border.width: terms.accepted ? 1 : 0
                border.color: page.accent
            }
            contentItem: Label {
                text: Tr.signIn.toUpperCase()
                textFormat: Text.PlainText
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
