pragma ComponentBehavior: Bound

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
    readonly property GroupProfileState groupProfileState: groupState

    objectName: "groupProfile"
    contentHeight: content.implicitHeight + 32
    clip: true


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
        primaryColour: Theme.primary
        onCleared: ModalManager.showActionResults(Tr.clearSuccessful, "success")
        onClearFailed: error => ModalManager.showActionResults(Tr.errorMessage(error), "failure")
    }

    Connections {
        target: groupState
        function onRemovalAsked(uid, name) {
            removeDialog.memberUid = uid
            removeDialog.message = Tr.removeFromGroupAreYouSure(groupState.groupName, name)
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
            title: Tr.identity

            ProfileDetails {
                width: parent.width
                label: Tr.groupName
                value: profileState.display
            }
            ProfileDetails {
                objectName: "groupStatusRow"
                width: parent.width
                label: Tr.groupStatus
                value: groupState.inactive ? Tr.groupStatusInactive : Tr.groupStatusActive
                valueColour: groupState.inactive ? Theme.destructive : "transparent"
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
            color: Theme.onSurface
        }

        ProfileDetailsPanel {
            objectName: "membersPanel"
            width: parent.width
            visible: groupState.members.length > 0
            title: Tr.members
            actionLabel: Tr.editGroup
            actionHandler: () => groupState.editMembers()

            ListView {
                objectName: "memberList"
                width: parent.width
                height: contentHeight
                interactive: false
                model: profile.groupProfileState.members
                // Given the group's state, the rows offer their chat and
                // their menu.
                delegate: GroupMemberRow { groupState: profile.groupProfileState }
            }
        }

        ProfileDetailsPanel {
            objectName: "groupControls"
            width: parent.width
            visible: !groupState.inactive
            title: Tr.groupControls

            ProfileImageEntry {
                objectName: "leaveGroupRow"
                width: parent.width
                title: Tr.leaveGroup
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
                title: Tr.deleteGroup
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
            title: Tr.settings
            accent: "#5C9ACE"

            SwitchWidget {
                id: muteSwitch
                width: parent.width
                title: Tr.muteNotifications
                value: profileState.muted
                changeHandler: v => profile.pageState.setMuted(v, "group_profile")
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

    ConfirmationDialog {
        id: removeDialog
        property string memberUid: ""
        objectName: "removeMemberDialog"
        title: Tr.removeFromGroup
        cancelLabel: Tr.cancel
        confirmLabel: Tr.confirm
    }
    ConfirmationDialog {
        id: leaveDialog
        objectName: "leaveGroupDialog"
        title: Tr.leaveGroup
        message: Tr.leaveGroupAreYouSure(groupState.groupName)
        cancelLabel: Tr.cancel
        confirmLabel: Tr.confirm
    }
    ConfirmationDialog {
        id: deleteDialog
        objectName: "deleteGroupDialog"
        title: Tr.deleteGroup
        message: Tr.deleteGroupAreYouSure(groupState.groupName)
        cancelLabel: Tr.cancel
        confirmLabel: Tr.confirm
    }
}
