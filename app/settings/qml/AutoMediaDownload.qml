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
    readonly property var scope: EngineContext.l10n
    readonly property var l10n: scope.localizations
    readonly property color iconColour: Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.5)
    property int editedRow: -1

    objectName: "autoMediaDownload"
    title: l10n.automaticMediaDownload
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
                    { title: page.l10n.voiceNotes, icon: "mic" },
                    { title: page.l10n.images, icon: "photo_library" },
                    { title: page.l10n.videos, icon: "camera" },
                    { title: page.l10n.audio, icon: "volume_off" },
                    { title: page.l10n.documents, icon: "copy" }
                ]
                delegate: SelectMediaWidget {
                    id: mediaRow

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
