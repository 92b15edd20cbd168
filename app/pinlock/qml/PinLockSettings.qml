import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.PinLock

// The PIN lock settings: the PIN and kill-code switches with their change
// rows, the lock-for-calls and clear-on-lock-out switches and the lock
// time-out. Every row follows the stored values.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    // The page's state, for tests.
    readonly property PinLockSettingsState settingsState: settings

    objectName: "pinLockSettings"

    readonly property var l10n: EngineContext.l10n.localizations

    title: l10n.pinLockSettings
    showBack: true

    PinLockSettingsState {
        id: settings

        objectName: "pinLockSettingsState"
        router: EngineContext.router
        onFailed: (detail) => errorText.text = page.l10n.errorMessage(detail)
    }

    Rectangle {
        anchors.fill: parent
        color: page.theme.surfaceDim.a > 0 ? page.theme.surfaceDim : page.theme.surface
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        clip: true

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            SettingsHeader { Layout.fillWidth: true; title: page.l10n.pinLock }
            SwitchWidget {
                objectName: "pinSwitch"
                Layout.fillWidth: true
                icon: "security"
                title: settings.pinSet ? page.l10n.enabled : page.l10n.disabled
                value: settings.pinSet
                changeHandler: (wanted) => {
                    settings.setPinEnabled(wanted)
                    return settings.pinSet
                }
            }
            ProfileImageEntry {
                objectName: "changePinRow"
                visible: settings.pinSet
                Layout.fillWidth: true
                title: page.l10n.redefinePIN
                showChevron: true
                onTapped: settings.changePin()
            }
            SettingsHeader { Layout.fillWidth: true; visible: settings.pinSet; title: page.l10n.killCode }
            SwitchWidget {
                objectName: "killCodeSwitch"
                visible: settings.pinSet
                Layout.fillWidth: true
                title: page.l10n.killCodeEnable
                value: settings.killCodeSet
                changeHandler: (wanted) => {
                    settings.setKillCodeEnabled(wanted)
                    return settings.killCodeSet
                }
            }
            ProfileImageEntry {
                objectName: "changeKillCodeRow"
                visible: settings.pinSet && settings.killCodeSet
                Layout.fillWidth: true
                title: page.l10n.killCodeChange
                showChevron: true
                onTapped: settings.changeKillCode()
            }
            SettingsHeader { Layout.fillWidth: true; visible: settings.pinSet; title: page.l10n.settings }
            SwitchWidget {
                objectName: "requiredForCallsSwitch"
                visible: settings.pinSet
                Layout.fillWidth: true
                title: page.l10n.requiredForCalls
                value: settings.requiredForCalls
                changeHandler: (wanted) => {
                    settings.setRequiredForCallsEnabled(wanted)
                    return wanted
                }
            }
            SwitchWidget {
                objectName: "clearDBSwitch"
                visible: settings.pinSet
                Layout.fillWidth: true
                title: page.l10n.clearDBOnFail
                value: settings.clearDBLockout
                changeHandler: (wanted) => {
                    settings.setClearDBLockoutEnabled(wanted)
                    return wanted
                }
            }
            ProfileImageEntry {
                objectName: "lockTimeoutRow"
                visible: settings.pinSet
                Layout.fillWidth: true
                title: page.l10n.lockTimeout
                showChevron: true
                onTapped: settings.openLockTimeout()
            }
            Label {
                id: errorText

                Layout.fillWidth: true
                Layout.margins: 16
                visible: text !== ""
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                color: page.theme.error
            }
        }
    }
}
