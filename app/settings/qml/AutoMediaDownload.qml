pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// Automatic media download: five rows, each with its stored choice; a
// choice in the dialog is stored, logged and shown.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property AutoMediaDownloadState downloadState: download
    readonly property alias optionDialog: optionDialog
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
    property int editedRow: -1

    objectName: "autoMediaDownload"
    title: Tr.automaticMediaDownload
    showBack: true

    AutoMediaDownloadState {
        id: download
    }

    SelectAutoDownloadOptionDialog {
        id: optionDialog

        onChosen: (value) => download.change(page.editedRow, value)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        clip: true

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            Repeater {
                model: [
                    { title: Tr.voiceNotes, icon: "mic" },
                    { title: Tr.images, icon: "photo_library" },
                    { title: Tr.videos, icon: "camera" },
                    { title: Tr.audio, icon: "volume_off" },
                    { title: Tr.documents, icon: "copy" }
                ]
                delegate: SelectMediaWidget {
                    id: mediaRow

                    // A media kind: {title, icon}.
                    required property var modelData
                    required property int index

                    objectName: "mediaRow_" + mediaRow.index
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    title: mediaRow.modelData.title
                    widgetIcon: mediaRow.modelData.icon
                    iconColour: page.iconColour
                    value: download.rows[mediaRow.index].value
                    onChangeRequested: {
                        page.editedRow = mediaRow.index
                        optionDialog.title = mediaRow.modelData.title
                        optionDialog.selectedValue = download.rows[mediaRow.index].value
                        optionDialog.open()
                    }
                }
            }
        }
    }
}
