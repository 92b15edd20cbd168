import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The problem report page: a category, a description and the three ways
// of sending; while one runs every button is disabled and the running one
// shows its progress.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property ReportState reportState: report
    readonly property color iconColour: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)

    objectName: "report"
    title: Tr.reportAProblem
    showBack: true

    ReportState {
        id: report

        router: EngineContext.router
    }

    // A category row: icon, title and check box; a tap on the row or the
    // box toggles it.
    component IssueEntry: Rectangle {
        id: issue

        property string title: ""
        property string iconName: ""
        property color iconColour: "transparent"
        property color textColour: "transparent"
        property bool selected: false

        signal toggled()

        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: 48
        color: "transparent"

        RowLayout {
            anchors.fill: parent
            spacing: 0

            SvgIcon {
                name: issue.iconName
                iconWidth: 28
                iconHeight: 28
                color: issue.iconColour
            }
            Item { Layout.preferredWidth: 16 }
            Text {
                Layout.fillWidth: true
                text: issue.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: issue.textColour
                font.pixelSize: 16
            }
            // The row's control for the keyboard and assistive technology,
            // named by the row's title.
            ContactListCheckBox {
                value: issue.selected
                Accessible.name: issue.title
                onChangeRequested: issue.toggled()
            }
        }
        TapHandler {
            onTapped: issue.toggled()
        }
    }

    // A sending button: disabled while any report runs; the running one
    // shows its progress (indeterminate until the extraction reports a
    // share) and the whole percentage.
    component SubmitButton: Button {
        id: button

        required property string iconName
        property bool active: false
        property real progress: 0
        property string percentText: ""
        property color primary: "transparent"
        readonly property color shown: enabled ? primary : Qt.rgba(primary.r, primary.g, primary.b, 0.5)

        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: 40
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 0

            Item { Layout.fillWidth: true }
            SvgIcon {
                name: button.iconName
                iconWidth: 18
                iconHeight: 18
                color: button.shown
            }
            Item { Layout.preferredWidth: 8 }
            Text {
                text: button.text.toUpperCase()
                textFormat: Text.PlainText
                color: button.shown
                font.bold: true
            }
            Item { Layout.preferredWidth: 8; visible: button.active }
            BusyIndicator {
                visible: button.active && button.progress <= 0
                running: visible
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
            }
            ProgressBar {
                objectName: "reportProgress"
                visible: button.active && button.progress > 0
                value: button.progress
                Layout.preferredWidth: 16
            }
            Item { Layout.preferredWidth: 4; visible: button.active && button.progress > 0 }
            Text {
                objectName: "reportPercent"
                visible: button.active && button.progress > 0
                text: button.percentText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: button.primary
            }
            Item { Layout.fillWidth: true }
        }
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

            SettingsHeader { Layout.fillWidth: true; title: Tr.sendReportTitle }
            IssueEntry {
                objectName: "issueEntry0"
                title: report.categories[0]
                iconName: "call"
                iconColour: page.iconColour
                textColour: Theme.onSurface
                selected: report.category === title
                onToggled: report.toggleCategory(title)
            }
            IssueEntry {
                objectName: "issueEntry1"
                title: report.categories[1]
                iconName: "video_call"
                iconColour: page.iconColour
                textColour: Theme.onSurface
                selected: report.category === title
                onToggled: report.toggleCategory(title)
            }
            IssueEntry {
                objectName: "issueEntry2"
                title: report.categories[2]
                iconName: "chat"
                iconColour: page.iconColour
                textColour: Theme.onSurface
                selected: report.category === title
                onToggled: report.toggleCategory(title)
            }
            IssueEntry {
                objectName: "issueEntry3"
                title: report.categories[3]
                iconName: "icon_file"
                iconColour: page.iconColour
                textColour: Theme.onSurface
                selected: report.category === title
                onToggled: report.toggleCategory(title)
            }
            IssueEntry {
                objectName: "issueEntry4"
                title: report.categories[4]
                iconName: "group"
                iconColour: page.iconColour
                textColour: Theme.onSurface
                selected: report.category === title
                onToggled: report.toggleCategory(title)
            }
            IssueEntry {
                objectName: "issueEntry5"
                title: report.categories[5]
                iconName: "about"
                iconColour: page.iconColour
                textColour: Theme.onSurface
                selected: report.category === title
                onToggled: report.toggleCategory(title)
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.sendReportDescription }
            MultiLineField {
                objectName: "reportDescription"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.maximumHeight: implicitHeight > 0 ? Math.min(implicitHeight, font.pixelSize * 2 * 1.6 + 24) : -1
                placeholderText: Tr.typeHere
                wrapMode: TextEdit.Wrap
                text: report.description
                selectByMouse: true
                color: Theme.onSurface
                Accessible.name: placeholderText
                onTextChanged: if (text !== report.description) report.description = text
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.sendReport }
            SubmitButton {
                objectName: "reportShareButton"
                enabled: !report.busy
                active: report.mode === ReportState.Share
                progress: report.progress
                percentText: report.percentText
                primary: Theme.primary
                iconName: "share"
                text: Tr.share
                onClicked: report.submitViaShare()
            }
            Item { Layout.preferredHeight: 4 }
            SubmitButton {
                objectName: "reportEmailButton"
                enabled: !report.busy
                active: report.mode === ReportState.Email
                progress: report.progress
                percentText: report.percentText
                primary: Theme.primary
                iconName: "export"
                text: Tr.submitViaEmail
                onClicked: report.submitViaEmail()
            }
            Item { Layout.preferredHeight: 4 }
            SubmitButton {
                objectName: "reportContactButton"
                enabled: !report.busy
                active: report.mode === ReportState.Contact
                progress: report.progress
                percentText: report.percentText
                primary: Theme.primary
                iconName: "contact"
                text: Tr.submitViaContact
                onClicked: report.submitViaContact()
                Layout.bottomMargin: 16
            }
        }
    }
}
