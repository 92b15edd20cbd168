import QtQuick
import Mervanta
import Mervanta.Contacts

// The own profile's header: the user's avatar with its initials and a
// camera badge; a click opens the own picture page.
Item {
    id: info

    property string initials: "?"
    objectName: "userProfileInfo"
    implicitWidth: 96
    implicitHeight: 96
    Accessible.role: Accessible.Button
    Accessible.name: Tr.profilePicture
    Accessible.onPressAction: EngineContext.router.push("/settings/profile/picture")
    // Tab reaches it; Enter and Space open the picture page.
    activeFocusOnTab: true
    Keys.onReturnPressed: EngineContext.router.push("/settings/profile/picture")
    Keys.onEnterPressed: EngineContext.router.push("/settings/profile/picture")
    Keys.onSpacePressed: EngineContext.router.push("/settings/profile/picture")

    UserAvatar {
        anchors.centerIn: parent
        radius: 48
        initials: info.initials
    }

    Rectangle {
        anchors { right: parent.right; bottom: parent.bottom }
        width: 28
        height: 28
        radius: 14
        color: Theme.primary
        WidgetIcon {
            anchors.centerIn: parent
            name: "camera"
            size: 16
            color: Theme.onPrimary
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: info.activeFocus
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler {
        onTapped: EngineContext.router.push("/settings/profile/picture")
    }
}
