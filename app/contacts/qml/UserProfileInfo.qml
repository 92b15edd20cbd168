import QtQuick
import Mervanta
import Mervanta.Contacts

// The own profile's header: the user's avatar with its initials and a
// camera badge; a click opens the own picture page.
Item {
    id: info

    property string initials: "?"
    readonly property var l10n: texts.localizations
    readonly property var theme: AppThemes.current

    objectName: "userProfileInfo"
    implicitWidth: 96
    implicitHeight: 96
    Accessible.role: Accessible.Button
    Accessible.name: l10n.profilePicture
    Accessible.onPressAction: EngineContext.router.push("/settings/profile/picture")

    ContactTexts {
        id: texts
    }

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
        color: info.theme.primary
        WidgetIcon {
            anchors.centerIn: parent
            name: "camera"
            size: 16
            color: info.theme.onPrimary
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler {
        onTapped: EngineContext.router.push("/settings/profile/picture")
    }
}
