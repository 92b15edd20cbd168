import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The contact profile: the header, then the identity, security and settings
// panels, and clearing the conversation.
Flickable {
    id: profile

    required property ProfilePageState pageState
    readonly property var l10n: EngineContext.l10n.localizations
    readonly property var theme: AppThemes.current

    objectName: "contactProfile"
    contentHeight: content.implicitHeight + 32
    clip: true

    ProfileInfoState {
        id: headerState
    }

    ContactProfileState {
        id: profileState
        primaryColour: profile.theme.primary
        onCleared: ModalManager.showActionResults(profile.l10n.clearSuccessful, "success")
        onClearFailed: error => ModalManager.showActionResults(profile.l10n.errorMessage(error), "failure")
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
            title: profile.l10n.identity

            ProfileDetails {
                width: parent.width
                label: profile.l10n.name
                value: profileState.display
            }
            ProfileDetails {
                objectName: "usernameRow"
                width: parent.width
                visible: profileState.username !== ""
                label: profile.l10n.profileId("Mervanta")
                trailing: CopyableValue {
                    value: profileState.username
                    onCopied: {
                        profileState.copyToClipboard(value)
                        ModalManager.showActionResults(profile.l10n.copiedToClipboard, "success")
                    }
                }
            }
            ProfileDetails {
                objectName: "emailRow"
                width: parent.width
                visible: profileState.email !== ""
                label: profile.l10n.profileEmail
                trailing: CopyableValue {
                    value: profileState.email
                    onCopied: {
                        profileState.copyToClipboard(value)
                        ModalManager.showActionResults(profile.l10n.copiedToClipboard, "success")
                    }
                }
            }
        }

        ProfileDetailsPanel {
            objectName: "securityPanel"
            width: parent.width
            title: profile.l10n.security
            accent: "#31CA5E"

            ProfileDetails {
                width: parent.width
                label: profile.l10n.cryptoLevel
                trailing: ProfileCryptoLevelBadge {
                    keysAvailable: profileState.keysAvailable
                    colour: profileState.badgeColour
                    onTapped: profileState.openCryptoLevel()
                }
            }
            ProfileDetails {
                objectName: "fingerprintRow"
                width: parent.width
                label: profile.l10n.keyFingerprint
                value: profileState.keysAvailable ? profileState.fingerprint : profile.l10n.noFingerprint
            }
        }

        ProfileDetailsPanel {
            width: parent.width
            title: profile.l10n.settings
            accent: "#5C9ACE"

            SwitchWidget {
                id: muteSwitch
                width: parent.width
                title: profile.l10n.muteNotifications
                value: profileState.muted
                changeHandler: v => profile.pageState.setMuted(v)
            }
        }

        ProfileImageEntry {
            objectName: "clearConversation"
            width: parent.width
            title: profile.l10n.clearConversation
            widgetIcon: "cleaning"
            iconColour: profile.theme.destructive
            titleColour: profile.theme.destructive
            onTapped: profileState.clearConversation()
        }
    }
}
