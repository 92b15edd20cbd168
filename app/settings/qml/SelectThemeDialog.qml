import QtQuick
import Mervanta
import Mervanta.Settings

// The theme dialog: system, light and dark; the checked one follows the
// preference, and a choice sets it.
SettingsChoiceDialog {
    id: dialog

    required property SettingsChoicesState choicesState
    objectName: "selectThemeDialog"
    title: Tr.selectTheme
    choices: dialog.choicesState.themeChoices()
    selectedValue: dialog.choicesState.themeMode
    onChosen: (value) => dialog.choicesState.chooseTheme(value)
}
