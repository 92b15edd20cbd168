import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The contact profile: the header, then the identity, security and settings
// panels, and clearing the conversation.
Flickable {
    id: profile

    required property ProfilePageState pageState
    objectName: "contactProfile"
    contentHeight: content.implicitHeight + 32
    clip: true

    ProfileInfoState {
        id: headerState
    }

    ContactProfileState {
        id: profileState
        primaryColour: Theme.primary
        onCleared: ModalManager.showActionResults(Tr.clearSuccessful, "success")
        onClearFailed: error => ModalManager.showActionResults(Tr.errorMessage(error), "failure")
        onNavigate: location => EngineContext.router.push(location)
    }

    Connections {
        target: profile.pageState
        function onContactChanged() { profile.pageState.showIn(profileState) }
        function onMutedSet(muted) { muteSwitch.answer(muted) }
    }

    Component.onCompleted: {
        pageState.setUpHeader(headerState)
        pageState.showIn(profileState)
    }

    OstrigBackground {
        anchors.fill: parent
    }

    Column {
        id: content
        x: 16
        y: 16
        width: profile.width - 32
        spacing: 16

        ProfileInfo {
            width: parent.width
            headerState: headerState
            uid: profile.pageState.uid
            onShareRequested: profile.pageState.share(EngineContext.router)
            onCallRequested: profile.pageState.call()
        }

        ProfileDetailsPanel {
            objectName: "identityPanel"
            width: parent.width
            title: Tr.identity

            ProfileDetails {
                width: parent.width
                label: Tr.name
                value: profileState.display
            }
            ProfileDetails {
                objectName: "usernameRow"
                width: parent.width
                visible: profileState.username !== ""
                label: Tr.profileId("Mervanta")
                trailing: CopyableValue {
                    value: profileState.username
                    onCopied: {
                        profileState.copyToClipboard(value)
                        ModalManager.showActionResults(Tr.copiedToClipboard, "success")
                    }
                }
            }
            ProfileDetails {
                objectName: "emailRow"
                width: parent.width
                visible: profileState.email !== ""
                label: Tr.profileEmail
                trailing: CopyableValue {
                    value: profileState.email
                    onCopied: {
                        profileState.copyToClipboard(value)
                        ModalManager.showActionResults(Tr.copiedToClipboard, "success")
                    }
                }
            }
        }

        ProfileDetailsPanel {
            objectName: "securityPanel"
            width: parent.width
            title: Tr.security
            accent: "#31CA5E"

            ProfileDetails {
                width: parent.width
                label: Tr.cryptoLevel
                trailing: ProfileCryptoLevelBadge {
                    keysAvailable: profileState.keysAvailable
                    colour: profileState.badgeColour
                    onTapped: profileState.openCryptoLevel()
                }
            }
            ProfileDetails {
                objectName: "fingerprintRow"
                width: parent.width
                label: Tr.keyFingerprint
                value: profileState.keysAvailable ? profileState.fingerprint : Tr.noFingerprint
            }
        }

        ProfileDetailsPanel {
            width: parent.width
            title: Tr.settings
            accent: "#5C9ACE"

            SwitchWidget {
                id: muteSwitch
                width: parent.width
                title: Tr.muteNotifications
                value: profileState.muted
                changeHandler: v => profile.pageState.setMuted(v)
            }
        }

        ProfileImageEntry {
            objectName: "clearConversation"
            width: parent.width
            title: Tr.clearConversation
            widgetIcon: "cleaning"
            iconColour: Theme.destructive
            titleColour: Theme.destructive
            onTapped: profileState.clearConversation()
        }
    }
}
