import QtQuick
import Mervanta
import Mervanta.Settings

// The language dialog: the system choice, then the languages in the order
// of their labels in the interface language; a choice sets the language.
SettingsChoiceDialog {
    id: dialog

    required property SettingsChoicesState choicesState
    objectName: "selectLanguageDialog"
    fullWidth: true
    title: Tr.selectLanguage
    // Read again whenever the catalogue changes.
    choices: Tr.localeName !== "" ? dialog.choicesState.languageChoiceList() : []
    selectedValue: dialog.choicesState.language
    onChosen: (value) => dialog.choicesState.chooseLanguage(value)
}
