import QtQuick
import Mervanta
import Mervanta.Settings

// The text-size dialog: small, medium and large; the checked one follows
// the preference (none for another stored size); a choice sets it.
SettingsChoiceDialog {
    id: dialog

    readonly property FontSizeDialogState sizeState: FontSizeDialogState {}
    objectName: "selectFontSizeDialog"
    title: Tr.selectFontSize
    choices: Tr.localeName !== "" ? dialog.sizeState.choices() : []
    selectedValue: dialog.sizeState.selectedIndex
    onChosen: (value) => dialog.sizeState.choose(value)
}
