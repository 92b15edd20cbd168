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
    readonly property bool dark: Theme.dark
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    objectName: "about"
    title: Tr.about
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
                text: Tr.localeName !== "" ? about.versionLine : ""
                textFormat: Text.PlainText
                color: Theme.onSurface
            }
            SettingsHeader { Layout.fillWidth: true; title: Tr.aboutEncryption }
            AboutRow {
                objectName: "cryptoLevelRow"
                row: "cryptoLevel"
                iconColour: page.iconColour
                onTapped: about.open("cryptoLevel")
                icon: "security"
                title: Tr.aboutEncryptionProtocol
                label: Tr.aboutEncryptionProtocolValue
                labelBelow: true
            }
            AboutRow { objectName: "keyExchangeRow"; row: "keyExchange"; iconColour: page.iconColour; onTapped: about.open("keyExchange"); widgetIcon: "key"; title: Tr.aboutKeyExchange }
            SettingsHeader { Layout.fillWidth: true; title: Tr.aboutLegal }
            AboutRow { objectName: "termsRow"; row: "terms"; iconColour: page.iconColour; onTapped: about.open("terms"); icon: "about"; title: Tr.termsAndConditions }
            AboutRow { objectName: "privacyRow"; row: "privacy"; iconColour: page.iconColour; onTapped: about.open("privacy"); icon: "security"; title: Tr.privacyPolicy }
            AboutRow { objectName: "licenseRow"; row: "license"; iconColour: page.iconColour; onTapped: about.open("license"); icon: "about"; title: Tr.licenseInfo }
            SettingsHeader { Layout.fillWidth: true; title: Tr.aboutSupport }
            AboutRow { objectName: "feedbackRow"; row: "feedback"; iconColour: page.iconColour; onTapped: about.open("feedback"); icon: "chat"; title: Tr.sendFeedback }
            AboutRow { objectName: "reportRow"; row: "report"; iconColour: page.iconColour; onTapped: about.open("report"); icon: "troubleshooting"; title: Tr.reportAProblem }
            AboutRow { objectName: "advancedInfoRow"; row: "advanced"; iconColour: page.iconColour; onTapped: about.open("advanced"); icon: "advanced_settings"; title: Tr.advancedInfo }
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
