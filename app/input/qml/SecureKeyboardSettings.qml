import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Input

// The secure keyboard's settings: the switch for using the keyboard and the
// rows that open the choice of its default language and of the languages it
// offers. Every row reads the stored preferences.
AdaptiveScaffold {
    id: page

    property RoutePage route: null
    readonly property SecureKeyboardSettingsState settingsState: settings
    objectName: "secureKeyboardSettings"
    title: Tr.secureKeyboard
    showBack: true

    SecureKeyboardSettingsState {
        id: settings

        objectName: "secureKeyboardSettingsState"
        l10n: EngineContext.l10n
    }

    // The rows read the preferences again when a dialog has closed.
    SecureKeyboardLanguageDialog {
        id: languageDialog
        settingsState: settings
        backdrop: page
        onClosed: settings.changed()
    }
    SecureKeyboardAvailableLanguagesDialog {
        id: availableDialog
        settingsState: settings
        backdrop: page
        onClosed: settings.changed()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        clip: true

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            SwitchWidget {
                objectName: "secureKeyboardSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.secureKeyboard
                value: settings.enabled
                changeHandler: (wanted) => settings.setEnabled(wanted)
            }
            ProfileImageEntry {
                objectName: "secureKeyboardDefaultLanguageRow"
                Layout.fillWidth: true
                widgetIcon: "language"
                title: Tr.secureKeyboardDefaultLanguage
                label: settings.defaultLanguageText
                labelBelow: true
                showChevron: true
                onTapped: {
                    settings.defaultLanguageOpened()
                    languageDialog.open()
                }
            }
            ProfileImageEntry {
                objectName: "secureKeyboardAvailableLanguagesRow"
                Layout.fillWidth: true
                widgetIcon: "translate"
                title: Tr.secureKeyboardAvailableLanguages
                label: settings.availableLanguagesText
                labelBelow: true
                showChevron: true
                onTapped: {
                    settings.availableLanguagesOpened()
                    availableDialog.open()
                }
            }
        }
    }
}
