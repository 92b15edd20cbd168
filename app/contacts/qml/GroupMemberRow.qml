import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// One member row of a list of participants (a ListView's delegate): the
// avatar and the name, blank until the member's contact has arrived. In a
// group profile (`groupState` is set, rows are {uid, admin, own}) it reads
// "You" for the user, carries "Admin" for an admin, and another member's row
// opens the chat on a click and the member menu, at the pointer, on a
// secondary click (each entry a 20-point icon and its label); the user's own
// row reacts to nothing.
// Given a uid text alone it only shows the participant.
Item {
    id: row

    // A member's uid text, or a group member's map {uid, admin, own}.
    required property var modelData
    // The group profile's state; null in a plain list of participants.
    property GroupProfileState groupState: null
    readonly property Item listView: ListView.view
    readonly property string memberUid: typeof modelData === "string" ? modelData : modelData.uid
    readonly property bool admin: typeof modelData === "string" ? false : modelData.admin === true
    readonly property bool own: typeof modelData === "string" ? false : modelData.own === true
    objectName: "groupMemberRow"
    width: listView ? listView.width : 0
    implicitHeight: 40
    Accessible.role: groupState !== null && !own ? Accessible.Button : Accessible.StaticText
    Accessible.name: own ? Tr.you : member.display
    Accessible.onPressAction: if (groupState !== null && !own) groupState.openMember(memberUid)


    ContactByUidState {
        id: member
        objectName: "memberContact"
        uid: row.memberUid
    }

    Row {
        visible: member.loaded
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 12

        ContactAvatarView {
            objectName: "memberAvatar"
            radius: 14
            name: member.display
            image: member.picture
        }
        Label {
            objectName: "memberName"
            anchors.verticalCenter: parent.verticalCenter
            // Room for "Admin" by the label's implicit width: a width bound
            // to its own visibility and implicit width made a binding loop
            // when the row appeared.
            width: row.width - 28 - 24 - (row.admin ? adminLabel.implicitWidth : 0)
            text: row.own ? Tr.you : member.display
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.onSurface
        }
        Label {
            id: adminLabel
            objectName: "memberAdmin"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.admin
            text: Tr.admin
            color: Theme.primary
        }
    }

    TapHandler {
        enabled: row.groupState !== null && !row.own && member.loaded
        acceptedButtons: Qt.LeftButton
        onTapped: row.groupState.openMember(row.memberUid)
    }
    TapHandler {
        enabled: row.groupState !== null && !row.own && member.loaded
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            menu.x = eventPoint.position.x
            menu.y = eventPoint.position.y
            menu.open()
        }
    }

    Menu {
        id: menu
        objectName: "memberMenu"
        MenuItem {
            objectName: "viewProfileItem"
            height: 40
            // The style's padding would leave the icon 16 points of the 40.
            verticalPadding: 10
            text: Tr.viewProfile
            icon.source: Assets.tinted("qrc:/widgets/icons/person.svg", Theme.onSurface)
            icon.width: 20
            icon.height: 20
            onTriggered: row.groupState.viewMemberProfile(row.memberUid)
        }
        MenuItem {
            objectName: "removeFromGroupItem"
            height: 40
            // The style's padding would leave the icon 16 points of the 40.
            verticalPadding: 10
            text: Tr.removeFromGroup
            icon.source: Assets.tinted("qrc:/widgets/icons/delete.svg", Theme.onSurface)
            icon.width: 20
            icon.height: 20
            onTriggered: row.groupState.askRemoval(row.memberUid, member.display)
        }
    }
}
