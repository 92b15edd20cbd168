import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta

// The contact information panel of a TopBar: a card under the information
// button, 8 pixels from the right edge, that fades in and slides down over
// 180 ms; a tap anywhere outside closes it. It lists the copyable user
// name, e-mail alias and key fingerprint that the contact has, then the
// share and view-profile rows.
Popup {
    id: panel

    // The bar's contact, group flag and state.
    required property var contact
    required property bool isGroup
    required property TopBarState barState
    property real infoTop: 0
    readonly property bool closing: visible && !opened && exitRunning
    property bool exitRunning: false
    readonly property string username: contact && contact.username ? contact.username : ""
    readonly property string email: contact && contact.email ? contact.email : ""
    readonly property string fingerprint: contact && contact.fingerprint ? contact.fingerprint : ""

    readonly property color dividerColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 32 / 255)

    // A copyable value: on the clipboard, the success sheet, the panel closed.
    signal shareRequested()

    function copy(value) {
        barState.copyValue(value, Tr.copiedToClipboard)
        close()
    }

    objectName: "topBarInfoPanel"
    parent: Overlay.overlay
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    dim: false
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    x: parent ? parent.width - width - 8 : 0
    y: infoTop
    width: Math.min(320, (parent ? parent.width : 336) - 16)
    padding: 0
    topPadding: 16
    bottomPadding: 16

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
        NumberAnimation {
            property: "y"; from: panel.infoTop - 0.15 * panel.height; to: panel.infoTop
            duration: 180; easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        SequentialAnimation {
            PropertyAction { target: panel; property: "exitRunning"; value: true }
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
                NumberAnimation {
                    property: "y"; from: panel.infoTop; to: panel.infoTop - 0.15 * panel.height
                    duration: 180; easing.type: Easing.InCubic
                }
            }
            PropertyAction { target: panel; property: "exitRunning"; value: false }
        }
    }

    background: Rectangle {
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }

    contentItem: ColumnLayout {
        spacing: 0

        ProfileDetails {
            objectName: "infoUsername"
            Layout.fillWidth: true
            visible: panel.username !== ""
            label: Tr.profileId("Mervanta")
            trailing: CopyableValue {
                value: panel.username
                onCopied: panel.copy(value)
            }
        }
        ProfileDetails {
            objectName: "infoEmail"
            Layout.fillWidth: true
            visible: panel.email !== ""
            label: Tr.profileEmail
            trailing: CopyableValue {
                value: panel.email
                onCopied: panel.copy(value)
            }
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: 17
            visible: panel.fingerprint !== ""
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: panel.dividerColour
            }
        }
        ProfileDetails {
            objectName: "infoFingerprint"
            Layout.fillWidth: true
            visible: panel.fingerprint !== ""
            label: Tr.keyFingerprint
            trailing: CopyableValue {
                value: panel.fingerprint
                onCopied: panel.copy(value)
            }
        }
Item {
            Layout.fillWidth: true
            implicitHeight: 17
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: panel.dividerColour
            }
        }
        ProfileImageEntry {
            objectName: "infoShare"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: !panel.isGroup
            title: Tr.share
            widgetIcon: "share"
            iconSize: 24
            showChevron: true
            onTapped: {
                panel.close()
                panel.shareRequested()
            }
        }
        ProfileImageEntry {
            objectName: "infoViewProfile"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            title: Tr.viewProfile
            widgetIcon: "person"
            iconSize: 24
            showChevron: true
            onTapped: {
                panel.close()
                EngineContext.router.push("/conversations/" + panel.contact.uid + "/profile")
            }
        }
    }
}
