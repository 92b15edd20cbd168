import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Contacts

// Creating a group: its name beside a letter avatar, the participants
// chosen with the contact picker, and the create button while a name is
// given.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property CreateGroupState screenState: createState

    objectName: "createGroupScreen"
    title: Tr.createGroup
    showBack: true


    CreateGroupState {
        id: createState
        router: EngineContext.router
        onNavigate: location => EngineContext.router.go(location)
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: createButton.top }
        contentHeight: content.implicitHeight + 16
        clip: true

        Column {
            id: content
            width: parent.width
            spacing: 8

            // The group's name: a letter avatar and a borderless field.
            Row {
                objectName: "createProfileInfo"
                x: 16
                topPadding: 16
                spacing: 16

                Item {
                    width: 64
                    height: 64
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: Theme.primary
                        Label {
                            objectName: "groupInitial"
                            anchors.centerIn: parent
                            text: createState.initial
                            textFormat: Text.PlainText
                            font.pixelSize: 26
                            color: Theme.onPrimary
                        }
                    }
                    Rectangle {
                        anchors { right: parent.right; bottom: parent.bottom }
                        width: 22
                        height: 22
                        radius: 11
                        color: Theme.surface
                        SvgIcon {
                            anchors.centerIn: parent
                            name: "upload_profile_pic"
                            iconWidth: 14
                            iconHeight: 14
                            color: Theme.primary
                        }
                    }
                }

                TextField {
                    objectName: "groupNameField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: page.width - 32 - 64 - 16
                    placeholderText: Tr.groupName
                    background: null
                    text: createState.groupName
                    Accessible.name: Tr.groupName
                    onTextEdited: createState.groupName = text
                }
            }

            ProfileImageEntry {
                objectName: "selectParticipantsRow"
                width: parent.width
                title: Tr.selectGroupParticipants
                widgetIcon: "group_add"
                showChevron: true
                onTapped: createState.selectParticipants()
            }

            ProfileSpace {
                width: parent.width
                title: Tr.groupParticipants
            }

            Label {
                objectName: "noGroupParticipants"
                width: parent.width
                visible: createState.members.count === 0
                horizontalAlignment: Text.AlignHCenter
                topPadding: 16
                text: Tr.noGroupParticipants
                color: Theme.onSurface
            }

            ListView {
                objectName: "participantList"
                x: 16
                width: parent.width - 32
                height: contentHeight
                interactive: false
                model: createState.membersChosen ? createState.members.uids : []
                delegate: GroupMemberRow {}
            }
        }
    }

    Button {
        id: createButton
        objectName: "createGroupButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        height: visible ? implicitHeight : 0
        visible: createState.showCreate
        // Off while a creation runs and once the group exists; turning it
        // off also takes the keyboard focus from it, so Space or Enter typed
        // while the result sheet shows press nothing.
        enabled: createState.canCreate
        Material.background: Theme.primary
        Material.foreground: Theme.onPrimary
        text: Tr.createGroup.toUpperCase()
        onClicked: createState.create()

        BusyIndicator {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: 20
            height: 20
            visible: createState.creating
            running: visible
        }
    }
}
