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
    readonly property var l10n: EngineContext.l10n.localizations
    readonly property var theme: AppThemes.current

    objectName: "profileInfo"
    spacing: 12

    Connections {
        target: header.headerState
        function onCopyRequested(text, fromField) {
            ModalManager.showActionResults(fromField ? header.l10n.usernameCopied
                                                     : "Contact username has been copied to the clipboard", "success")
        }
        function onSheet(kind, key) {
            ModalManager.showActionResults(header.l10n[key], ["success", "processing", "failure"][kind])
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
                    Accessible.name: header.l10n.name
                    onTextEdited: header.headerState.text = text
                    onAccepted: if (header.headerState.editing) header.headerState.saveEdit()
                    TapHandler {
                        enabled: !header.headerState.editing
                        onTapped: header.headerState.copyAliasFromField()
                    }
                }
                ToolButton {
                    objectName: "profileCancelEdit"
                    visible: header.headerState.editing
                    Accessible.name: header.l10n.cancel
                    ToolTip.text: header.l10n.cancel
                    ToolTip.visible: hovered
                    contentItem: WidgetIcon { name: "close"; color: header.theme.onSurface }
                    onClicked: { header.headerState.cancelEdit(); nameField.focus = false }
                }
                ToolButton {
                    objectName: "profileSaveEdit"
                    visible: header.headerState.editing
                    Accessible.name: header.l10n.confirm
                    ToolTip.text: header.l10n.confirm
                    ToolTip.visible: hovered
                    contentItem: WidgetIcon { name: "check"; color: header.theme.onSurface }
                    onClicked: header.headerState.saveEdit()
                }
                ToolButton {
                    objectName: "profileEdit"
                    visible: !header.headerState.editing && header.headerState.canEdit
                    Accessible.name: header.l10n.edit
                    ToolTip.text: header.l10n.edit
                    ToolTip.visible: hovered
                    contentItem: WidgetIcon { name: "edit"; color: header.theme.onSurface }
                    onClicked: { header.headerState.startEdit(); nameField.forceActiveFocus() }
                }
                ToolButton {
                    objectName: "profileCopy"
                    visible: !header.headerState.editing
                    Accessible.name: header.l10n.copy
                    ToolTip.text: header.l10n.copy
                    ToolTip.visible: hovered
                    contentItem: WidgetIcon { name: "copy"; color: header.theme.onSurface }
                    onClicked: header.headerState.copyAliasFromIcon()
                }
            }

            Label {
                objectName: "profileAlias"
                width: 260
                text: header.headerState.mainAlias
                textFormat: Text.PlainText
                elide: Text.ElideRight
                opacity: 0.7
                color: header.theme.onSurface
            }
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: actions.implicitWidth + 24
        height: 64
        radius: height / 2
        color: header.theme.surfaceContainer.a > 0 ? header.theme.surfaceContainer : header.theme.surface

        Row {
            id: actions
            anchors.centerIn: parent
            spacing: 8

            ProfileHeaderAction {
                objectName: "profileShare"
                visible: header.headerState.showShare
                label: header.l10n.share
                widgetIcon: "share"
                onTriggered: header.shareRequested()
            }
            ProfileHeaderAction {
                objectName: "profileFavorite"
                label: header.l10n.favorite
                contactsIcon: header.headerState.favorite ? "star" : "star_outline"
                onTriggered: header.headerState.toggleFavorite()
            }
            ProfileHeaderAction {
                objectName: "profileCall"
                visible: header.headerState.showCall
                label: header.l10n.call
                widgetIcon: "phone"
                onTriggered: header.callRequested()
            }
            ProfileHeaderAction {
                objectName: "profileChat"
                label: header.l10n.chat
                contactsIcon: "chat"
                onTriggered: EngineContext.router.push("/conversations/" + header.uid)
            }
        }
    }
}
