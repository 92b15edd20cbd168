import QtQuick
import Mervanta

// The drawing shared by ContactAvatar and ContactAvatarRaw: a 2r box, a
// circle for a person or a rounded square for a group, filled with the
// picture (cropped to cover) or the surface colour with the initials or
// the group icon, its border telling whether messaging is allowed, and the
// shield dot of a person with a fingerprint when asked for.
Item {
    id: view

    // A picture source; empty for none.
    property url image: ""
    property string name: ""
    property real radius: 24
    property bool isGroup: false
    property bool messagingAllowed: true
    property bool hasFingerprint: false
    property bool displayShield: false
    readonly property textStyle textStyle: Theme.h5Regular
    readonly property bool hasImage: picture.status === Image.Ready
    readonly property color greyed: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 128 / 255)

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    Rectangle {
        id: box
        objectName: "avatarBox"
        anchors.fill: parent
        radius: ContactAvatarStyle.cornerRadius(view.radius, view.isGroup)
        color: Theme.surface
        clip: true

        Image {
            id: picture
            objectName: "avatarImage"
            anchors.fill: parent
            source: view.image
            fillMode: Image.PreserveAspectCrop
            visible: view.hasImage
            smooth: true
        }

        Text {
            objectName: "avatarInitials"
            anchors.centerIn: parent
            visible: !view.hasImage && !view.isGroup
            text: ContactAvatarStyle.initials(view.name)
            textFormat: Text.PlainText
            color: Theme.primary
            font.family: view.textStyle ? view.textStyle.renderFamily : font.family
            font.bold: true
            font.pixelSize: Math.max(1, 0.72 * view.radius)
        }

        SvgIcon {
            objectName: "avatarGroupIcon"
            anchors.centerIn: parent
            visible: !view.hasImage && view.isGroup
            name: "group"
            iconWidth: 0.72 * view.radius
            iconHeight: 0.72 * view.radius
            color: view.messagingAllowed ? "#599BD0" : view.greyed
        }
    }

    // The border over the picture.
    Rectangle {
        objectName: "avatarBorder"
        anchors.fill: parent
        radius: box.radius
        color: "transparent"
        border.width: ContactAvatarStyle.borderWidth(view.radius)
        border.color: ContactAvatarStyle.borderColour(view.messagingAllowed, view.isGroup, Theme.onSurface,
                                                      Theme.primary)
    }

    Rectangle {
        objectName: "avatarShield"
        visible: ContactAvatarStyle.showsShield(view.displayShield, view.hasFingerprint, view.isGroup)
        width: 0.5 * view.radius
        height: width
        radius: width / 2
        anchors.top: parent.top
        anchors.right: parent.right
        color: "#31C254"
        border.width: 1
        border.color: "#165424"
    }
}
