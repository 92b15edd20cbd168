import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The backup page: importing and exporting a backup; each entry only logs
// the tap.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    objectName: "backup"
    title: Tr.backup
    showBack: true
    backgroundColor: Theme.surfaceDim

    BackupState {
        id: backup
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Item { Layout.preferredHeight: 20 }
        ProfileImageEntry {
            objectName: "importBackupRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "icon_upload"
            iconColour: page.iconColour
            title: Tr.importBackup
            showChevron: true
            onTapped: backup.importTapped()
        }
        ProfileImageEntry {
            objectName: "exportBackupRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "icon_download"
            iconColour: page.iconColour
            title: Tr.exportBackup
            showChevron: true
            onTapped: backup.exportTapped()
        }
    }
}
