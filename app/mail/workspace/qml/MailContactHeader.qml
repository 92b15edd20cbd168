import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta

// The header block of the mail contact cards: a rounded, lightly tinted
// block with a faint border holding the avatar, a 12-pixel gap and the
// display name, then the user name (trimmed, in the primary colour, 16
// pixels) and the mail address (trimmed, de-emphasised), each only when it
// is not blank.
Rectangle {
    id: header

    // The avatar view shown first.
    property Item avatar: null
    property string name: ""
    property string email: ""
    property string username: ""
    readonly property string shownUsername: username.trim()
    readonly property string shownEmail: email.trim()

    objectName: "mailContactHeader"
    implicitHeight: content.implicitHeight + 24
    implicitWidth: content.implicitWidth + 24
    radius: 12
    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.06)
    border.color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Item {
            id: avatarSlot

            Layout.preferredWidth: header.avatar ? header.avatar.width : 0
            Layout.preferredHeight: header.avatar ? header.avatar.height : 0
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "mailContactName"
                Layout.fillWidth: true
                text: header.name
                font.pixelSize: 18
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                color: Theme.onSurface
            }
            Label {
                objectName: "mailContactUsername"
                Layout.fillWidth: true
                visible: header.shownUsername !== ""
                text: header.shownUsername
                font.pixelSize: 16
                elide: Text.ElideRight
                color: Theme.primary
            }
            Label {
                objectName: "mailContactEmail"
                Layout.fillWidth: true
                visible: header.shownEmail !== ""
                text: header.shownEmail
                elide: Text.ElideRight
                color: Theme.onSurfaceVariant
            }
        }
    }

    onAvatarChanged: {
        if (header.avatar)
            header.avatar.parent = avatarSlot
    }
    Component.onCompleted: {
        if (header.avatar)
            header.avatar.parent = avatarSlot
    }
}
