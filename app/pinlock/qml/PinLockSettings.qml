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
    title: Tr.pinLockSettings
    showBack: true

    PinLockSettingsState {
        id: settings

        objectName: "pinLockSettingsState"
        router: EngineContext.router
        onFailed: (detail) => errorText.text = Tr.errorMessage(detail)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaceDim.a > 0 ? Theme.surfaceDim : Theme.surface
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        clip: true

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            SettingsHeader { Layout.fillWidth: true; title: Tr.pinLock }
            SwitchWidget {
                objectName: "pinSwitch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "security"
                title: settings.pinSet ? Tr.enabled : Tr.disabled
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
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.redefinePIN
                showChevron: true
                onTapped: settings.changePin()
            }
            SettingsHeader { Layout.fillWidth: true; visible: settings.pinSet; title: Tr.killCode }
            SwitchWidget {
                objectName: "killCodeSwitch"
                visible: settings.pinSet
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.killCodeEnable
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
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.killCodeChange
                showChevron: true
                onTapped: settings.changeKillCode()
            }
            SettingsHeader { Layout.fillWidth: true; visible: settings.pinSet; title: Tr.settings }
            SwitchWidget {
                objectName: "requiredForCallsSwitch"
                visible: settings.pinSet
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.requiredForCalls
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
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.clearDBOnFail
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
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.lockTimeout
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
                color: Theme.error
            }
        }
    }
}
