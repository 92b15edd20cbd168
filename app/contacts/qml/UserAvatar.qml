import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The user's own round avatar: the picture, or a filled circle with the
// letter of the initials, display name or main alias. Takes no space until
// the user contact is known.
Item {
    id: avatar

    property real radius: 24
    // The initials text, or undefined for the name's or alias's letter.
    property var initials: undefined
    readonly property alias avatarState: avatarState
    objectName: "userAvatar"
    implicitWidth: avatarState.loaded ? radius * 2 : 0
    implicitHeight: implicitWidth

    UserAvatarState {
        id: avatarState
        initials: avatar.initials
        Component.onCompleted: start()
    }

    Image {
        objectName: "userAvatarPicture"
        anchors.fill: parent
        visible: avatarState.loaded && String(avatarState.picture) !== ""
        source: avatarState.picture
        fillMode: Image.PreserveAspectCrop
        layer.enabled: visible
        // Cut round, as the letter's circle below.
        layer.effect: RoundMaskEffect {}
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.primary
        visible: avatarState.loaded && String(avatarState.picture) === ""

        Label {
            anchors.centerIn: parent
            text: avatarState.letter
            font.pixelSize: avatar.radius * 0.72
            color: Theme.onPrimary
        }
    }
}
