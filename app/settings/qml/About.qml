import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The about page: the version and the rows to the security explanations,
// the legal pages, the licences, feedback, the problem report and the
// advanced information.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property AboutState aboutState: about
    readonly property var scope: EngineContext.l10n
    readonly property var l10n: scope.localizations
    readonly property bool dark: AppThemes.current.dark
    readonly property color iconColour: Qt.rgba(theme.onSurface.r, theme.onSurface.g, theme.onSurface.b, 0.5)

    objectName: "about"
    title: l10n.about
    showBack: true

    AboutState {
        id: about

        router: EngineContext.router
        onOpenFailed: (text) => snack.show(text)
    }

    component AboutRow: ProfileImageEntry {
        required property string row

        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        showChevron: true
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            SvgIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                name: page.dark ? "logo" : "logo_grey"
                iconWidth: 70
                iconHeight: 70
            }
            Text {
                objectName: "aboutVersion"
                Layout.alignment: Qt.AlignHCenter
                text: page.l10n ? about.versionLine : ""
                textFormat: Text.PlainText
                color: page.theme.onSurface
            }
            SettingsHeader { Layout.fillWidth: true; title: page.l10n.aboutEncryption }
            AboutRow {
                objectName: "cryptoLevelRow"
                row: "cryptoLevel"
                iconColour: page.iconColour
                onTapped: about.open("cryptoLevel")
                icon: "security"
                title: page.l10n.aboutEncryptionProtocol
                label: page.l10n.aboutEncryptionProtocolValue
                labelBelow: true
            }
            AboutRow { objectName: "keyExchangeRow"; row: "keyExchange"; iconColour: page.iconColour; onTapped: about.open("keyExchange"); widgetIcon: "key"; title: page.l10n.aboutKeyExchange }
            SettingsHeader { Layout.fillWidth: true; title: page.l10n.aboutLegal }
            AboutRow { objectName: "termsRow"; row: "terms"; iconColour: page.iconColour; onTapped: about.open("terms"); icon: "about"; title: page.l10n.termsAndConditions }
            AboutRow { objectName: "privacyRow"; row: "privacy"; iconColour: page.iconColour; onTapped: about.open("privacy"); icon: "security"; title: page.l10n.privacyPolicy }
            AboutRow { objectName: "licenseRow"; row: "license"; iconColour: page.iconColour; onTapped: about.open("license"); icon: "about"; title: page.l10n.licenseInfo }
            SettingsHeader { Layout.fillWidth: true; title: page.l10n.aboutSupport }
            AboutRow { objectName: "feedbackRow"; row: "feedback"; iconColour: page.iconColour; onTapped: about.open("feedback"); icon: "chat"; title: page.l10n.sendFeedback }
            AboutRow { objectName: "reportRow"; row: "report"; iconColour: page.iconColour; onTapped: about.open("report"); icon: "troubleshooting"; title: page.l10n.reportAProblem }
            AboutRow { objectName: "advancedInfoRow"; row: "advanced"; iconColour: page.iconColour; onTapped: about.open("advanced"); icon: "advanced_settings"; title: page.l10n.advancedInfo }
        }
    }

    ToolTip {
        id: snack

        function show(message) {
            text = message
            open()
        }

        objectName: "aboutSnack"
        timeout: 4000
        x: (page.width - width) / 2
        y: page.height - height - 24
    }
}
