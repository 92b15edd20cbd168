import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The preferences page: text size, tray and start-up behaviour, call
// bandwidth, downloads and the export folder, spell checking and crash
// reporting. The Bluetooth and logging switches control nothing in this
// program: they show on and cannot be changed.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property PreferencesState preferencesState: preferences
    readonly property ExportMoveState moveState: mover
    readonly property alias fontSizeDialog: fontSizeDialog
    readonly property alias launchDialog: launchDialog
    readonly property alias exportDialog: exportDialog
    readonly property alias moveDialog: moveDialog
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    function offerMove(oldFolder, newFolder) {
        const count = mover.prepare(oldFolder, newFolder)
        if (count === 0)
            return
        moveDialog.message = Tr.attachmentExportMoveDescription(oldFolder)
        moveDialog.ask().then(answer => {
            if (answer === true)
                mover.move()
        })
    }

    objectName: "preferences"
    title: Tr.preferences
    showBack: true

    PreferencesState {
        id: preferences

        router: EngineContext.router
        onMoveOfferRequested: (oldFolder, newFolder) => page.offerMove(oldFolder, newFolder)
    }

    ExportMoveState {
        id: mover

        onRunningChanged: {
            if (running)
                moveOverlay.show({ progress: Qt.binding(() => mover.progress),
                                   text: Qt.binding(() => Tr.attachmentExportMoveProgress(mover.current,
                                                                                                 mover.total)) })
            else
                moveOverlay.hide()
        }
    }

    LoadingOverlay {
        id: moveOverlay
    }

    ConfirmationDialog {
        id: moveDialog

        objectName: "exportMoveDialog"
        title: Tr.attachmentExportMoveTitle
        cancelLabel: Tr.attachmentExportMoveSkip
        confirmLabel: Tr.attachmentExportMoveConfirm
    }

    SelectFontSizeDialog {
        id: fontSizeDialog
    }

    SelectLaunchAtStartupDialog {
        id: launchDialog
    }

    ExportFolderDialog {
        id: exportDialog

        onChosen: (path) => preferences.exportFolderChosen(path)
    }

    Flickable {
        id: flickable

        anchors.fill: parent
        contentHeight: rows.implicitHeight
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
            id: rows

            width: parent.width
            spacing: 0

            SettingsHeader { Layout.fillWidth: true; title: Tr.general }
            ProfileImageEntry {
                objectName: "fontSizeRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                widgetIcon: "translate"
                iconColour: page.iconColour
                title: Tr.fontSize
                label: Tr.localeName !== "" && preferences.textScale > 0 ? preferences.fontSizeLabel() : ""
                labelBelow: true
                showChevron: true
                onTapped: {
                    preferences.fontSizeTapped()
                    fontSizeDialog.open()
                }
            }
            SwitchWidget {
                objectName: "bluetoothSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                enabled: false
                icon: "bt"
                iconColour: page.iconColour
                title: Tr.enableBluetooth
                value: true
            }
            SwitchWidget {
                objectName: "minimizeToTraySwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "settings"
                iconColour: page.iconColour
                title: Tr.minimizeToTray
                value: preferences.minimizeToTray
                changeHandler: (wanted) => preferences.setMinimizeToTray(wanted)
            }
            ProfileImageEntry {
                objectName: "launchAtStartupRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "check_for_updates"
                iconColour: page.iconColour
                title: Tr.launchAtStartup
                label: Tr.localeName !== "" && preferences.launchAtStartup >= 0 ? preferences.launchAtStartupLabel() : ""
                labelBelow: true
                showChevron: true
                onTapped: launchDialog.open()
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.calling }
            SwitchWidget {
                objectName: "lowBandwidthSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "call"
                iconColour: page.iconColour
                title: Tr.lowBandWidthMode
                value: preferences.lowBandwidthMode
                changeHandler: (wanted) => preferences.setLowBandwidthMode(wanted)
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.download }
            ProfileImageEntry {
                objectName: "autoDownloadRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "icon_download"
                iconColour: page.iconColour
                title: Tr.automaticMediaDownload
                showChevron: true
                onTapped: preferences.openAutoDownload()
            }
            SwitchWidget {
                objectName: "exportConfirmationSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "export"
                iconColour: page.iconColour
                title: Tr.exportAttachmentConfirmation
                value: preferences.exportConfirmation
                changeHandler: (wanted) => preferences.setExportConfirmation(wanted)
            }
            SwitchWidget {
                objectName: "dragDropConfirmationSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "icon_upload"
                iconColour: page.iconColour
                title: Tr.dragDropConfirmation
                value: preferences.dragDropConfirmation
                changeHandler: (wanted) => preferences.setDragDropConfirmation(wanted)
            }
            ProfileImageEntry {
                objectName: "exportPathRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "icon_file"
                iconColour: page.iconColour
                title: Tr.attachmentExportPath
                label: preferences.exportLocation
                labelBelow: true
                showChevron: true
                onTapped: exportDialog.openWith(preferences.exportLocation)
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.spellChecking }
            SwitchWidget {
                objectName: "spellCheckSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "edit"
                iconColour: page.iconColour
                title: Tr.spellChecking
                value: preferences.spellCheck
                changeHandler: (wanted) => {
                    preferences.setSpellCheck(wanted)
                    return wanted
                }
            }
            SwitchWidget {
                objectName: "autoCapitalizeSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "edit"
                iconColour: page.iconColour
                title: Tr.autoCapitalize
                value: preferences.autoCapitalize
                changeHandler: (wanted) => {
                    preferences.setAutoCapitalize(wanted)
                    return wanted
                }
            }
            ProfileImageEntry {
                objectName: "autoCorrectRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: preferences.spellCheck
                widgetIcon: "spellcheck"
                iconColour: page.iconColour
                title: Tr.autoCorrect
                showChevron: true
                onTapped: preferences.openAutoCorrect()
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.troubleshooting }
            SwitchWidget {
                objectName: "crashReportingSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "troubleshooting"
                iconColour: page.iconColour
                title: Tr.enableCrashReporting
                value: preferences.crashReporting
                changeHandler: (wanted) => {
                    preferences.setCrashReporting(wanted)
                    return wanted
                }
            }
            SwitchWidget {
                objectName: "loggingSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                enabled: false
                icon: "troubleshooting"
                iconColour: page.iconColour
                title: Tr.enableLogging
                value: true
            }

            Item { Layout.preferredHeight: 40 }
        }
    }
}
