import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Contacts

// The user's own profile: the avatar, the display name, the two aliases
// (each set once, after a confirmation), the own QR card, identity and
// security rows, and the account deletion request. Empty until the own
// contact has arrived.
AdaptiveScaffold {
    id: page

    property RoutePage route: null
    readonly property var l10n: texts.localizations
    readonly property var theme: AppThemes.current
    readonly property UserContactProfileState profileState: ownState
    readonly property alias qrDialog: qrDialog
    // Set while the top bar's QR dialog is open.
    property bool qrDialogOpen: false

    objectName: "userProfilePage"
    title: l10n.myContactProfile
    showBack: page.width < 800 && page.route !== null
    actions: [
        TopBarAction {
            label: page.l10n.qrCodeShare
            icon: "share"
            onTriggered: page.showQrDialog()
        }
    ]

    function showQrDialog() {
        page.qrDialogOpen = true
        qrDialog.open()
    }

    ContactTexts {
        id: texts
    }

    UserContactProfileState {
        id: ownState
        nameFocused: nameField.activeFocus
        handleFocused: handleField.activeFocus
        emailFocused: emailField.activeFocus
        Component.onCompleted: start()
    }

    Connections {
        target: UserContactProfileScroll
        function onCountChanged() { flick.contentY = 0 }
    }

    Flickable {
        id: flick
        objectName: "userContactProfile"
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        visible: ownState.loaded

        OstrigBackground {
            width: flick.width
            height: Math.max(flick.height, flick.contentHeight)
        }

        Column {
            id: content
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 12

            UserProfileInfo {
                anchors.horizontalCenter: parent.horizontalCenter
                initials: ownState.initials
            }

            Label { text: page.l10n.displayName; color: page.theme.onSurface }
            TextField {
                id: nameField
                objectName: "displayNameField"
                width: parent.width
                text: ownState.nameText
                Accessible.name: page.l10n.displayName
                onTextEdited: ownState.nameText = text
                onAccepted: focus = false
            }

            Label { text: page.l10n.profileId("Mervanta"); color: page.theme.onSurface }
            Row {
                width: parent.width
                spacing: 8
                TextField {
                    id: handleField
                    objectName: "handleField"
                    width: parent.width - (handleConfirm.visible ? handleConfirm.width + 8 : 0)
                                        - (handleCopy.visible ? handleCopy.width + 8 : 0)
                    readOnly: !ownState.handleEditable
                    opacity: readOnly ? 0.6 : 1
                    placeholderText: page.l10n.profileIdHint
                    text: ownState.handleText
                    Accessible.name: page.l10n.profileId("Mervanta")
                    onTextEdited: ownState.handleText = text
                    onAccepted: focus = false
                }
                RoundButton {
                    id: handleConfirm
                    objectName: "handleConfirm"
                    visible: ownState.showHandleConfirm
                    Accessible.name: page.l10n.confirm
                    ToolTip.text: page.l10n.confirm
                    ToolTip.visible: hovered
                    onClicked: {
                        handleField.focus = false
                        aliasDialog.handle = true
                        aliasDialog.value = ownState.handleText.trim()
                        aliasDialog.ask().then(answer => { if (answer === true) ownState.saveHandle() })
                    }
                    WidgetIcon { anchors.centerIn: parent; name: "check"; color: page.theme.primary }
                }
                ToolButton {
                    id: handleCopy
                    objectName: "handleCopy"
                    visible: !ownState.handleEditable
                    Accessible.name: page.l10n.copy
                    ToolTip.text: page.l10n.copy
                    ToolTip.visible: hovered
                    onClicked: ownState.copyToClipboard(handleField.text)
                    contentItem: WidgetIcon { name: "copy"; color: page.theme.onSurface }
                }
            }

            Label { text: page.l10n.profileEmail; color: page.theme.onSurface }
            Row {
                width: parent.width
                spacing: 8
                TextField {
                    id: emailField
                    objectName: "emailField"
                    width: parent.width - (emailConfirm.visible ? emailConfirm.width + 8 : 0)
                                        - (emailCopy.visible ? emailCopy.width + 8 : 0)
                    readOnly: !ownState.emailEditable
                    opacity: readOnly ? 0.6 : 1
                    placeholderText: page.l10n.profileEmailHint
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    text: ownState.emailText
                    Accessible.name: page.l10n.profileEmail
                    onTextEdited: ownState.emailText = text
                    onAccepted: focus = false
                }
                RoundButton {
                    id: emailConfirm
                    objectName: "emailConfirm"
                    visible: ownState.showEmailConfirm
                    Accessible.name: page.l10n.confirm
                    ToolTip.text: page.l10n.confirm
                    ToolTip.visible: hovered
                    onClicked: {
                        emailField.focus = false
                        aliasDialog.handle = false
                        aliasDialog.value = ownState.emailText.trim()
                        aliasDialog.ask().then(answer => { if (answer === true) ownState.saveEmail() })
                    }
                    WidgetIcon { anchors.centerIn: parent; name: "check"; color: page.theme.primary }
                }
                ToolButton {
                    id: emailCopy
                    objectName: "emailCopy"
                    visible: !ownState.emailEditable
                    Accessible.name: page.l10n.copy
                    ToolTip.text: page.l10n.copy
                    ToolTip.visible: hovered
                    onClicked: ownState.copyToClipboard(emailField.text)
                    contentItem: WidgetIcon { name: "copy"; color: page.theme.onSurface }
                }
            }

            ProfileImageEntry {
                objectName: "ownQrCodeRow"
                width: parent.width
                title: page.l10n.qrCodeOwnLabel
                widgetIcon: "share"
                onTapped: qrDialog.open()
            }

            ProfileDetailsPanel {
                width: parent.width
                title: page.l10n.identity
                ProfileDetails { width: parent.width; label: page.l10n.name; value: ownState.name }
                ProfileDetails { width: parent.width; label: page.l10n.aliases; value: ownState.aliasesText }
            }

            ProfileDetailsPanel {
                width: parent.width
                title: page.l10n.security
                accent: "#31CA5E"
                ProfileDetails { width: parent.width; label: page.l10n.keyFingerprint; value: ownState.certificate }
            }

            ProfileImageEntry {
                objectName: "deleteAccountRow"
                width: parent.width
                title: page.l10n.requestAccountDeletion
                widgetIcon: "delete"
                iconColour: page.theme.destructive
                titleColour: page.theme.destructive
                onTapped: ownState.requestAccountDeletion()
            }
        }
    }

    Rectangle {
        objectName: "profileBusyOverlay"
        anchors.fill: parent
        visible: ownState.busy
        color: Qt.rgba(0, 0, 0, 0.5)
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
        MouseArea { anchors.fill: parent }
    }

    ConfirmationDialog {
        id: aliasDialog
        property bool handle: true
        property string value: ""
        objectName: "aliasConfirmation"
        title: handle ? page.l10n.profileSaveUsernameTitle("Mervanta") : page.l10n.profileSaveEmailTitle
        message: handle ? page.l10n.profileSaveUsernameMessage("Mervanta", value)
                        : page.l10n.profileSaveEmailMessage(value)
        cancelLabel: page.l10n.confirmationNo
        confirmLabel: page.l10n.confirmationYes
    }

    // While the QR dialog is open a back request does not leave the page:
    // the dialog stands on the navigator that shows the page (the root one,
    // or the shell's current branch), which refuses the pop, and the dialog
    // closes itself.
    property AppNavigator qrNavigator: null
    function pageNavigator() {
        const router = EngineContext.router
        if (!router)
            return null
        const root = router.rootNavigator
        return page.route && root.pages.indexOf(page.route) >= 0 ? root : router.branchNavigator(router.currentBranch)
    }
    ContactCardQrDialog {
        id: qrDialog
        blurSource: flick
        onOpened: {
            page.qrNavigator = page.pageNavigator()
            if (page.qrNavigator)
                page.qrNavigator.dialogOpened(qrDialog)
        }
        onClosed: {
            if (page.qrNavigator)
                page.qrNavigator.dialogClosed(qrDialog)
            page.qrNavigator = null
            page.qrDialogOpen = false
        }
    }
    Component.onDestruction: {
        if (page.qrNavigator)
            page.qrNavigator.dialogClosed(qrDialog)
    }
}
