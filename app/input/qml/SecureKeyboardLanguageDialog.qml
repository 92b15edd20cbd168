pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Input

// The choice of the keyboard's default language: the application's language
// first, then every keyboard language by name. A choice is stored without
// waiting and closes the dialog.
SecureKeyboardLanguageDialogFrame {
    id: dialog

    objectName: "secureKeyboardLanguageDialog"
    title: Tr.secureKeyboardDefaultLanguage

    Repeater {
        model: dialog.settingsState.languageChoices

        RadioButton {
            // A language choice: {code, label, on}.
            required property var modelData
            required property int index

            objectName: "languageChoice_" + (modelData.code === "" ? "app" : modelData.code)
            Layout.fillWidth: true
            text: modelData.label
            checked: modelData.on
            onClicked: {
                dialog.settingsState.chooseLanguage(modelData.code)
                dialog.close()
            }
        }
    }
}
