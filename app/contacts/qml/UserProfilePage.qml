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
    readonly property UserContactProfileState profileState: ownState
    readonly property alias qrDialog: qrDialog
    // Set while the top bar's QR dialog is open.
    property bool qrDialogOpen: false

    objectName: "userProfilePage"
    title: Tr.myContactProfile
    showBack: page.width < 800 && page.route !== null
    actions: [
        TopBarAction {
            label: Tr.qrCodeShare
            icon: "share"
            onTriggered: page.showQrDialog()
        }
    ]

    function showQrDialog() {
        page.qrDialogOpen = true
        qrDialog.open()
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

            Label { text: Tr.displayName; color: Theme.onSurface }
            TextField {
                id: nameField
                objectName: "displayNameField"
                width: parent.width
                text: ownState.nameText
                Accessible.name: Tr.displayName
                onTextEdited: ownState.nameText = text
                onAccepted: focus = false
            }

            Label { text: Tr.profileId("Mervanta"); color: Theme.onSurface }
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
                    placeholderText: Tr.profileIdHint
                    text: ownState.handleText
                    Accessible.name: Tr.profileId("Mervanta")
                    onTextEdited: ownState.handleText = text
                    onAccepted: focus = false
                }
                RoundButton {
                    id: handleConfirm
                    objectName: "handleConfirm"
                    visible: ownState.showHandleConfirm
                    Accessible.name: Tr.confirm
                    ToolTip.text: Tr.confirm
                    ToolTip.visible: hovered
                    onClicked: {
                        handleField.focus = false
                        aliasDialog.handle = true
                        aliasDialog.value = ownState.handleText.trim()
                        aliasDialog.ask().then(answer => { if (answer === true) ownState.saveHandle() })
                    }
                    WidgetIcon { anchors.centerIn: parent; name: "check"; color: Theme.primary }
                }
                ToolButton {
                    id: handleCopy
                    objectName: "handleCopy"
                    visible: !ownState.handleEditable
                    Accessible.name: Tr.copy
                    ToolTip.text: Tr.copy
                    ToolTip.visible: hovered
                    onClicked: ownState.copyToClipboard(handleField.text)
                    contentItem: WidgetIcon { name: "copy"; color: Theme.onSurface }
                }
            }

            Label { text: Tr.profileEmail; color: Theme.onSurface }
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
                    placeholderText: Tr.profileEmailHint
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    text: ownState.emailText
                    Accessible.name: Tr.profileEmail
                    onTextEdited: ownState.emailText = text
                    onAccepted: focus = false
                }
                RoundButton {
                    id: emailConfirm
                    objectName: "emailConfirm"
                    visible: ownState.showEmailConfirm
                    Accessible.name: Tr.confirm
                    ToolTip.text: Tr.confirm
                    ToolTip.visible: hovered
                    onClicked: {
                        emailField.focus = false
                        aliasDialog.handle = false
                        aliasDialog.value = ownState.emailText.trim()
                        aliasDialog.ask().then(answer => { if (answer === true) ownState.saveEmail() })
                    }
                    WidgetIcon { anchors.centerIn: parent; name: "check"; color: Theme.primary }
                }
                ToolButton {
                    id: emailCopy
                    objectName: "emailCopy"
                    visible: !ownState.emailEditable
                    Accessible.name: Tr.copy
                    ToolTip.text: Tr.copy
                    ToolTip.visible: hovered
                    onClicked: ownState.copyToClipboard(emailField.text)
                    contentItem: WidgetIcon { name: "copy"; color: Theme.onSurface }
                }
            }

            ProfileImageEntry {
                objectName: "ownQrCodeRow"
                width: parent.width
                title: Tr.qrCodeOwnLabel
                widgetIcon: "share"
                onTapped: qrDialog.open()
            }

            ProfileDetailsPanel {
                width: parent.width
                title: Tr.identity
                ProfileDetails { width: parent.width; label: Tr.name; value: ownState.name }
                ProfileDetails { width: parent.width; label: Tr.aliases; value: ownState.aliasesText }
            }

            ProfileDetailsPanel {
                width: parent.width
                title: Tr.security
                accent: "#31CA5E"
                ProfileDetails { width: parent.width; label: Tr.keyFingerprint; value: ownState.certificate }
            }

            ProfileImageEntry {
                objectName: "deleteAccountRow"
                width: parent.width
                title: Tr.requestAccountDeletion
                widgetIcon: "delete"
                iconColour: Theme.destructive
                titleColour: Theme.destructive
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
        title: handle ? Tr.profileSaveUsernameTitle("Mervanta") : Tr.profileSaveEmailTitle
        message: handle ? Tr.profileSaveUsernameMessage("Mervanta", value)
                        : Tr.profileSaveEmailMessage(value)
        cancelLabel: Tr.confirmationNo
        confirmLabel: Tr.confirmationYes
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
        return page.route && Array.from(root.pages).indexOf(page.route) >= 0 ? root : router.branchNavigator(router.currentBranch)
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
