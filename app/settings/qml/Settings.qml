pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Contacts
import Mervanta.Settings

// The settings page: the profile card, then the settings in titled
// sections, ending with the two sign-out actions. No frame of its own: the
// shell places it in the settings branch (and, in the wide layout, in the
// side panel). Jumps to its top whenever the settings tab is selected
// again.
Item {
    id: page

    // The route page when shown as a route; none in the side panel.
    property RoutePage route: null
    // The page's states and dialogs, for tests.
    readonly property SettingsPageState pageState: settings
    readonly property SettingsChoicesState choicesState: choices
    readonly property alias signOutDialog: signOutDialog
    readonly property alias themeDialog: themeDialog
    readonly property alias languageDialog: languageDialog
    readonly property alias overlay: overlay
    readonly property alias flickable: flickable

    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
    property bool pendingClearData: false

    function askSignOut(clearData) {
        settings.signOutTapped(clearData)
        page.pendingClearData = clearData
        signOutDialog.title = clearData ? Tr.signOutClearData : Tr.signOut
        signOutDialog.message = clearData ? Tr.signOutClearDataConfirmation : Tr.signOutConfirmation
        signOutDialog.ask().then(answer => {
            if (answer === true)
                settings.signOut(page.pendingClearData)
        })
    }

    objectName: "settingsPage"
    implicitWidth: 360
    implicitHeight: 640

    SettingsPageState {
        id: settings

        router: EngineContext.router
        onBusyChanged: {
            if (busy)
                overlay.show()
            else
                overlay.hide()
        }
    }

    SettingsChoicesState {
        id: choices
    }

    SettingsProfileCardState {
        id: card

        Component.onCompleted: start()
    }

    LoadingOverlay {
        id: overlay
    }

    ConfirmationDialog {
        id: signOutDialog

        objectName: "signOutDialog"
        cancelLabel: Tr.confirmationNo
        confirmLabel: Tr.confirmationYes
    }

    SelectThemeDialog {
        id: themeDialog

        choicesState: choices
    }

    SelectLanguageDialog {
        id: languageDialog

        choicesState: choices
    }

    Connections {
        target: SettingsScrollReset
        function onCountChanged() { flickable.contentY = 0 }
    }

    Flickable {
        id: flickable

        objectName: "settingsFlickable"
        anchors.fill: parent
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // The control the keyboard moves to scrolls into view.
        readonly property Item keyboardItem: Window.activeFocusItem
        onKeyboardItemChanged: {
            for (let item = keyboardItem; item; item = item.parent) {
                if (item.parent !== flickable.contentItem)
                    continue
                const focused = keyboardItem.mapToItem(flickable.contentItem, 0, 0)
                if (focused.y < flickable.contentY)
                    flickable.contentY = focused.y
                else if (focused.y + keyboardItem.height > flickable.contentY + flickable.height)
                    flickable.contentY = Math.min(focused.y + keyboardItem.height - flickable.height,
                                                  flickable.contentHeight - flickable.height)
                return
            }
        }

        ColumnLayout {
            id: column

            width: flickable.width
            spacing: 0

            Item { Layout.preferredHeight: 20 }

            // The profile card: an empty box until the user contact is known.
            Rectangle {
                objectName: "profileCard"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.preferredHeight: card.loaded ? cardRow.implicitHeight + 24 : 0
                visible: card.loaded
                radius: 12
                color: Theme.surface
                Accessible.role: Accessible.Button
                Accessible.name: card.name !== "" ? card.name : Tr.myContactProfile
                Accessible.onPressAction: settings.openProfile()
                activeFocusOnTab: true
                Keys.onReturnPressed: settings.openProfile()
                Keys.onEnterPressed: settings.openProfile()
                Keys.onSpacePressed: settings.openProfile()
                Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                border.width: activeFocus ? 2 : 0
                border.color: Theme.primary

                RowLayout {
                    id: cardRow

                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12

                    UserAvatar {
                        radius: 30
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            objectName: "profileName"
                            Layout.fillWidth: true
                            text: card.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.onSurface
                            font.pixelSize: 18
                            font.bold: true
                        }
                        Text {
                            objectName: "profileHandle"
                            Layout.fillWidth: true
                            visible: card.handle !== ""
                            text: card.handle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.primary
                            font.pixelSize: 16
                        }
                        Text {
                            objectName: "profileEmail"
                            Layout.fillWidth: true
                            visible: card.email !== ""
                            text: card.email
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: page.iconColour
                            font.pixelSize: 14
                        }
                    }
                    SvgIcon {
                        name: "next"
                        iconWidth: 24
                        iconHeight: 24
                        color: page.iconColour
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: settings.openProfile()
                }
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.connection }
            SwitchWidget {
                objectName: "onlineSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "settings_call"
                iconColour: page.iconColour
                title: Tr.online
                value: settings.online
                changeHandler: (wanted) => settings.setOnline(wanted)
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.security }
            ProfileImageEntry {
                objectName: "pinLockRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "security"
                iconColour: page.iconColour
                title: Tr.pinLock
                showChevron: true
                onTapped: settings.openPinLock()
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.appearance }
            ProfileImageEntry {
                objectName: "themeRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "preferences"
                iconColour: page.iconColour
                title: Tr.theme
                label: Tr.localeName !== "" && choices.themeMode >= 0 ? choices.themeLabel() : ""
                labelBelow: true
                showChevron: true
                onTapped: {
                    settings.themeTapped()
                    themeDialog.open()
                }
            }
            ProfileImageEntry {
                objectName: "languageRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                widgetIcon: "language"
                iconColour: page.iconColour
                title: Tr.language
                label: Tr.localeName !== "" && choices.language >= 0 ? choices.languageLabel() : ""
                labelBelow: true
                showChevron: true
                onTapped: {
                    settings.languageTapped()
                    languageDialog.open()
                }
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.general }
            Repeater {
                model: [
                    { name: "preferences", title: Tr.preferences, icon: "preferences" },
                    { name: "notifications", title: Tr.notifications, icon: "notifications" },
                    { name: "advanced_settings", title: Tr.advancedSettings, icon: "advanced_settings" },
                    { name: "backup", title: Tr.backup, icon: "backup" }
                ]
                delegate: ProfileImageEntry {
                    id: subPageRow

                    // A sub-page: {name, icon, title}.
                    required property var modelData

                    objectName: subPageRow.modelData.name + "Row"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    icon: subPageRow.modelData.icon
                    iconColour: page.iconColour
                    title: subPageRow.modelData.title
                    showChevron: true
                    onTapped: settings.navigate(subPageRow.modelData.name)
                }
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.troubleshooting }
            ProfileImageEntry {
                objectName: "reportRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "troubleshooting"
                iconColour: page.iconColour
                title: Tr.reportAProblem
                showChevron: true
                onTapped: settings.navigate("report")
            }
            ProfileImageEntry {
                objectName: "updateRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "check_for_updates"
                iconColour: page.iconColour
                title: Tr.checkForUpdates
                showChevron: true
                onTapped: settings.openUpdate()
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.about }
            ProfileImageEntry {
                objectName: "aboutRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "about"
                iconColour: page.iconColour
                title: Tr.about
                showChevron: true
                onTapped: settings.navigate("about")
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.session }
            ProfileImageEntry {
                objectName: "signOutRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "leave"
                iconColour: page.iconColour
                title: Tr.signOut
                onTapped: page.askSignOut(false)
            }
            ProfileImageEntry {
                objectName: "signOutClearDataRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "trash_bin"
                iconColour: page.iconColour
                title: Tr.signOutClearData
                onTapped: page.askSignOut(true)
            }

            Item { Layout.preferredHeight: 40 }
        }
    }
}
