import QtQuick
import Mervanta
import Mervanta.Settings

// The automatic download dialog of one media row: always or never (Wi-Fi
// only is never offered); a choice runs the row's change action.
SettingsChoiceDialog {
    id: dialog
    objectName: "selectAutoDownloadOptionDialog"
    // AutoDownloadSettings: 0 always, 2 never.
    choices: [
        { value: 0, label: Tr.always },
        { value: 2, label: Tr.never }
    ]
}
