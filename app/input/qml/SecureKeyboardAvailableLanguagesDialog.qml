pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Input

// The languages the keyboard offers: one check box per keyboard language;
// the default language is always ticked and cannot be changed here.
SecureKeyboardLanguageDialogFrame {
    id: dialog

    objectName: "secureKeyboardAvailableLanguagesDialog"
    title: Tr.secureKeyboardAvailableLanguages

    Repeater {
        model: dialog.settingsState.availableChoices

        CheckBox {
            // A language: {code, label, ticked, locked}.
            required property var modelData

            objectName: "availableChoice_" + modelData.code
            Layout.fillWidth: true
            text: modelData.label
            checked: modelData.ticked
            enabled: !modelData.locked
            onClicked: dialog.settingsState.toggleLanguage(modelData.code, checked)
        }
    }

    footer: Button {
        objectName: "availableLanguagesOk"
        anchors.right: parent.right
        flat: true
        text: Tr.ok
        onClicked: dialog.close()
    }
}
