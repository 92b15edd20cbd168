import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The group profile: the header, the group's identity and status, its
// members with their menu, the group controls while the group is active,
// the mute switch and clearing the conversation.
Flickable {
    id: profile

    required property ProfilePageState pageState
    readonly property var l10n: texts.localizations
    readonly property var theme: AppThemes.current
    readonly property GroupProfileState groupProfileState: groupState

    objectName: "groupProfile"
    contentHeight: content.implicitHeight + 32
    clip: true

    ContactTexts {
        id: texts
    }

    ProfileInfoState {
        id: headerState
        inactive: groupState.inactive
    }

    GroupProfileState {
        id: groupState
        router: EngineContext.router
        page: profile.pageState
    }

    ContactProfileState {
        id: profileState
        screenName: "group_profile"
        primaryColour: profile.theme.primary
        onCleared: ModalManager.showActionResults(profile.l10n.clearSuccessful, "success")
        onClearFailed: error => ModalManager.showActionResults(profile.l10n.errorMessage(error), "failure")
    }

    Connections {
        target: groupState
        function onRemovalAsked(uid, name) {
            removeDialog.memberUid = uid
            removeDialog.message = profile.l10n.removeFromGroupAreYouSure(groupState.groupName, name)
            removeDialog.ask().then(answer => { if (answer === true) groupState.removeMember(removeDialog.memberUid) })
        }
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
            onCallRequested: profile.pageState.call()
        }

        ProfileDetailsPanel {
            objectName: "identityPanel"
            width: parent.width
            title: profile.l10n.identity

            ProfileDetails {
                width: parent.width
                label: profile.l10n.groupName
                value: profileState.display
            }
            ProfileDetails {
                objectName: "groupStatusRow"
                width: parent.width
                label: profile.l10n.groupStatus
                value: groupState.inactive ? profile.l10n.groupStatusInactive : profile.l10n.groupStatusActive
                valueColour: groupState.inactive ? profile.theme.destructive : "transparent"
            }
        }

        BusyIndicator {
            visible: !groupState.membersLoaded && groupState.membersError === ""
            running: visible
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Label {
            visible: groupState.membersError !== ""
            text: "Error: " + groupState.membersError
            textFormat: Text.PlainText
            color: profile.theme.onSurface
        }

        ProfileDetailsPanel {
            objectName: "membersPanel"
            width: parent.width
            visible: groupState.members.length > 0
            title: profile.l10n.members
            actionLabel: profile.l10n.editGroup
            actionHandler: () => groupState.editMembers()

            ListView {
                objectName: "memberList"
                // The rows read the group's state from their view by this
                // name; without it they take the list for a plain one and
                // offer neither their chat nor their menu.
                readonly property GroupProfileState groupState: profile.groupProfileState
                width: parent.width
                height: contentHeight
                interactive: false
                model: profile.groupProfileState.members
                delegate: GroupMemberRow {}
            }
        }

        ProfileDetailsPanel {
            objectName: "groupControls"
            width: parent.width
            visible: !groupState.inactive
            title: profile.l10n.groupControls

            ProfileImageEntry {
                objectName: "leaveGroupRow"
                width: parent.width
                title: profile.l10n.leaveGroup
                icon: "leave"
                showChevron: true
                onTapped: {
                    if (groupState.leaveTapped())
                        leaveDialog.ask().then(answer => { if (answer === true) groupState.leave() })
                }
            }
            ProfileImageEntry {
                objectName: "deleteGroupRow"
                width: parent.width
                title: profile.l10n.deleteGroup
                icon: "trash_bin"
                showChevron: true
                onTapped: {
                    if (groupState.deleteTapped())
                        deleteDialog.ask().then(answer => { if (answer === true) groupState.deleteGroup() })
                }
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
                changeHandler: v => profile.pageState.setMuted(v, "group_profile")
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

    ConfirmationDialog {
        id: removeDialog
        property string memberUid: ""
        objectName: "removeMemberDialog"
        title: profile.l10n.removeFromGroup
        cancelLabel: profile.l10n.cancel
        confirmLabel: profile.l10n.confirm
    }
    ConfirmationDialog {
        id: leaveDialog
        objectName: "leaveGroupDialog"
        title: profile.l10n.leaveGroup
        message: profile.l10n.leaveGroupAreYouSure(groupState.groupName)
        cancelLabel: profile.l10n.cancel
        confirmLabel: profile.l10n.confirm
    }
    ConfirmationDialog {
        id: deleteDialog
        objectName: "deleteGroupDialog"
        title: profile.l10n.deleteGroup
        message: profile.l10n.deleteGroupAreYouSure(groupState.groupName)
        cancelLabel: profile.l10n.cancel
        confirmLabel: profile.l10n.confirm
    }
}
