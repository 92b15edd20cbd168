import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The update page: one check when it opens, the update card or the
// up-to-date mark by the result, the installed version and the two
// automatic-update switches. Its title reads "Checking for updates" in
// every state.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property UpdatePageState updateState: update
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    objectName: "updatePage"
    title: Tr.checkingForUpdates
    showBack: true

    UpdatePageState {
        id: update

        Component.onCompleted: check()
    }

    Column {
        objectName: "updateChecking"
        anchors.centerIn: parent
        visible: update.checking
        spacing: 12

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: update.checking
            Material.accent: Theme.primary
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Tr.checkingForUpdates
            textFormat: Text.PlainText
        }
    }

    Flickable {
        anchors.fill: parent
        visible: !update.checking
        contentHeight: body.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: body

            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            // UpdateCheckResult: 0 update available, 1 up to date, 2 error.
            Rectangle {
                objectName: "updateCard"
                Layout.fillWidth: true
                visible: update.result === 0
                implicitHeight: cardColumn.implicitHeight + 32
                radius: 12
                color: Theme.surface

                ColumnLayout {
                    id: cardColumn

                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8

                    RowLayout {
                        spacing: 8
                        SvgIcon {
                            name: "check_for_updates"
                            iconWidth: 28
                            iconHeight: 28
                            color: Theme.primary
                        }
                        Label {
                            text: Tr.updateAvailable
                            textFormat: Text.PlainText
                            font.bold: true
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: Tr.anUpdateIsAvailable
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                    Button {
                        objectName: "downloadUpdateButton"
                        Layout.fillWidth: true
                        text: Tr.downloadUpdate
                        onClicked: update.downloadUpdate()
                    }
                }
            }

            Column {
                objectName: "upToDate"
                Layout.fillWidth: true
                visible: update.result === 1
                spacing: 8

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    radius: 24
                    color: "#2e7d32"

                    WidgetIcon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 32
                        color: "white"
                    }
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Tr.youAreOnTheLatestVersion
                    textFormat: Text.PlainText
                }
            }

            Rectangle {
                objectName: "versionCard"
                Layout.fillWidth: true
                implicitHeight: versionRow.implicitHeight + 32
                radius: 12
                color: Theme.surface

                RowLayout {
                    id: versionRow

                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12

                    SvgIcon {
                        name: "check_for_updates"
                        iconWidth: 28
                        iconHeight: 28
                        color: Theme.primary
                    }
                    ColumnLayout {
                        spacing: 2
                        Label {
                            text: Tr.currentVersion
                            textFormat: Text.PlainText
                            font.bold: true
                        }
                        Label {
                            objectName: "installedVersion"
                            text: update.version
                            textFormat: Text.PlainText
                        }
                    }
                }
            }

            SwitchWidget {
                objectName: "autoCheckSwitch"
                Layout.fillWidth: true
                icon: "check_for_updates"
                iconColour: page.iconColour
                title: Tr.autoCheckForUpdates
                value: update.autoCheck
                changeHandler: (wanted) => update.setAutoCheck(wanted)
            }
            SwitchWidget {
                objectName: "autoCheckOnBootSwitch"
                Layout.fillWidth: true
                visible: update.autoCheck
                icon: "settings"
                iconColour: page.iconColour
                title: Tr.autoCheckForUpdatesOnBoot
                value: update.autoCheckOnBoot
                changeHandler: (wanted) => update.setAutoCheckOnBoot(wanted)
            }
            ProfileImageEntry {
                objectName: "checkForUpdatesRow"
                Layout.fillWidth: true
                visible: update.result !== 0
                icon: "check_for_updates"
                iconColour: page.iconColour
                title: Tr.checkForUpdates
                showChevron: true
                onTapped: update.startUpdater()
            }
        }
    }
}
