import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The profile header: avatar, the name with in-place editing, the main
// alias, and the quick actions (share, favourite, call, chat).
Column {
    id: header

    required property ProfileInfoState headerState
    property string uid: ""
    signal shareRequested()
    signal callRequested()
    objectName: "profileInfo"
    spacing: 12

    // An icon button's icon at the icon size, in the middle of the button
    // (a control stretches its content item over the whole button).
    component HeaderIcon: Item {
        id: headerIcon
        required property string name
        implicitWidth: 24
        implicitHeight: 24
        WidgetIcon {
            anchors.centerIn: parent
            name: headerIcon.name
            color: Theme.onSurface
        }
    }

    Connections {
        target: header.headerState
        function onCopyRequested(text, fromField) {
            ModalManager.showActionResults(fromField ? Tr.usernameCopied
                                                     : "Contact username has been copied to the clipboard", "success")
        }
        function onSheet(kind, key) {
            ModalManager.showActionResults(Tr[key], ["success", "processing", "failure"][kind])
        }
    }

    Row {
        spacing: 16

        ContactAvatarView {
            objectName: "profileAvatar"
            name: header.headerState.savedName
            radius: 48
            isGroup: header.headerState.isGroup
            TapHandler {
                onTapped: EngineContext.router.push("/conversations/" + header.uid + "/profile/picture",
                                                    header.headerState.isGroup)
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Row {
                TextField {
                    id: nameField
                    objectName: "profileName"
                    width: 220
                    readOnly: !header.headerState.editing
                    text: header.headerState.text
                    background: null
                    Accessible.name: Tr.name
                    onTextEdited: header.headerState.text = text
                    onAccepted: if (header.headerState.editing) header.headerState.saveEdit()
                    TapHandler {
                        enabled: !header.headerState.editing
                        onTapped: header.headerState.copyAliasFromField()
                    }
                    FocusRing { shown: nameField.activeFocus }
                }
                ToolButton {
                    id: profileCancelEditButton
                    objectName: "profileCancelEdit"
                    visible: header.headerState.editing
                    Accessible.name: Tr.cancel
                    ToolTip.text: Tr.cancel
                    ToolTip.visible: hovered
                    contentItem: HeaderIcon { name: "close" }
                    onClicked: { header.headerState.cancelEdit(); nameField.focus = false }
                    FocusRing { cornerRadius: height / 2; shown: profileCancelEditButton.visualFocus }
                }
                ToolButton {
                    id: profileSaveEditButton
                    objectName: "profileSaveEdit"
                    visible: header.headerState.editing
                    Accessible.name: Tr.confirm
                    ToolTip.text: Tr.confirm
                    ToolTip.visible: hovered
                    contentItem: HeaderIcon { name: "check" }
                    onClicked: header.headerState.saveEdit()
                    FocusRing { cornerRadius: height / 2; shown: profileSaveEditButton.visualFocus }
                }
                ToolButton {
                    id: profileEditButton
                    objectName: "profileEdit"
                    visible: !header.headerState.editing && header.headerState.canEdit
                    Accessible.name: Tr.edit
                    ToolTip.text: Tr.edit
                    ToolTip.visible: hovered
                    contentItem: HeaderIcon { name: "edit" }
                    onClicked: { header.headerState.startEdit(); nameField.forceActiveFocus() }
                    FocusRing { cornerRadius: height / 2; shown: profileEditButton.visualFocus }
                }
                ToolButton {
                    id: profileCopyButton
                    objectName: "profileCopy"
                    visible: !header.headerState.editing
                    Accessible.name: Tr.copy
                    ToolTip.text: Tr.copy
                    ToolTip.visible: hovered
                    contentItem: HeaderIcon { name: "copy" }
                    onClicked: header.headerState.copyAliasFromIcon()
                    FocusRing { cornerRadius: height / 2; shown: profileCopyButton.visualFocus }
                }
            }

            Label {
                objectName: "profileAlias"
                width: 260
                text: header.headerState.mainAlias
                textFormat: Text.PlainText
                elide: Text.ElideRight
                opacity: 0.7
                color: Theme.onSurface
            }
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: actions.implicitWidth + 24
        height: 64
        radius: height / 2
        color: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface

        Row {
            id: actions
            anchors.centerIn: parent
            spacing: 8

            ProfileHeaderAction {
                objectName: "profileShare"
                visible: header.headerState.showShare
                label: Tr.share
                widgetIcon: "share"
                onTriggered: header.shareRequested()
            }
            ProfileHeaderAction {
                objectName: "profileFavorite"
                label: Tr.favorite
                toggles: true
                on: header.headerState.favorite
                contactsIcon: header.headerState.favorite ? "star" : "star_outline"
                onTriggered: header.headerState.toggleFavorite()
            }
            ProfileHeaderAction {
                objectName: "profileCall"
                visible: header.headerState.showCall
                label: Tr.call
                widgetIcon: "phone"
                onTriggered: header.callRequested()
            }
            ProfileHeaderAction {
                objectName: "profileChat"
                label: Tr.chat
                contactsIcon: "chat"
                onTriggered: EngineContext.router.push("/conversations/" + header.uid)
            }
        }
    }
}
