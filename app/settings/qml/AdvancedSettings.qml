import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The advanced settings page: the link to call routing, the call time-out
// and the SRTP port range, each value row followed by its dialog.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property AdvancedSettingsState advancedState: advanced
    readonly property alias valueDialog: valueDialog
    readonly property alias rangeDialog: rangeDialog
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    function openTimeout() {
        advanced.callTimeoutDialogOpened()
        valueDialog.ask(Tr.enterCallTimeout, "timeout", String(advanced.callTimeoutSeconds), Tr.enterCallTimeout,
                        false, (text) => advanced.saveCallTimeout(text))
    }

    function openRange() {
        advanced.srtpDialogOpened()
        rangeDialog.ask(Tr.enterSrtpPortRange, advanced.srtpPortMin, advanced.srtpPortMax,
                        (lowest, highest) => advanced.saveSrtpRange(lowest, highest))
    }

    objectName: "advancedSettings"
    title: Tr.advancedSettings
    showBack: true
    backgroundColor: Theme.surfaceDim

    AdvancedSettingsState {
        id: advanced

        router: EngineContext.router
    }

    SetConfigValueDialog {
        id: valueDialog
    }

    SetSrtpPortRangeDialog {
        id: rangeDialog
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        SettingsHeader { Layout.fillWidth: true; title: Tr.callSettings }
        ProfileImageEntry {
            objectName: "routingMethodRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "settings_call"
            iconColour: page.iconColour
            title: Tr.routingMethod
            showChevron: true
            onTapped: advanced.openCallRouting()
        }
        TextEntry {
            objectName: "callTimeoutRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "check_for_updates"
            iconColour: page.iconColour
            title: Tr.callTimeout
            value: advanced.callTimeoutText
            onTapped: page.openTimeout()
        }
        SettingsHeader { Layout.fillWidth: true; title: Tr.srtpSettings }
        TextEntry {
            objectName: "srtpPortRangeRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "advanced_settings"
            iconColour: page.iconColour
            title: Tr.srtpPortRange
            value: advanced.srtpRangeText
            onTapped: page.openRange()
        }
    }
}
